// The chat client's handling of what the service sends: each input is one message to a client that
// is connected, holds a public channel and a private conversation, through the decoder and every
// report's reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chat/ChatClient.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/Protocol.h"

namespace {

using namespace platform::net;

struct World {
    LocalNetwork network;
    std::unique_ptr<ServerTransport> listener = network.Listen("local:chat");
    platform::chat::ChatListener reports;
    platform::chat::ChatClient client{reports};
    PeerId peer = 0;

    World() {
        client.SetConnection(network.Factory(), "local:chat");
        client.Connect("a", "1", "me");
        client.Service();
        TransportEvent e;
        while (listener->Poll(e))
            if (e.kind == TransportEvent::Kind::Connected) peer = e.peer;
        Send({{"op", "welcome"}, {"user", "me"}});
        Send({{"op", "subscribed"}, {"channels", {"c"}}, {"results", {true}}});
        Send({{"op", "private"}, {"sender", "o"}, {"to", "me"}, {"msg", "hi"}});
        client.Service();
    }
    void Send(const platform::Json& m) {
        std::vector<uint8_t> bytes;
        Encode(m, bytes);
        listener->Send(peer, bytes, Delivery::Reliable);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::LogRouter quiet = [] {
        platform::LogRouter r;
        r.SetEchoToStderr(false);
        return r;
    }();
    platform::Log::SetRouter(&quiet);
    // A fresh client every few thousand inputs keeps channel lines from piling up (and connects again
    // after a refusal closed it).
    static std::unique_ptr<World> world;
    static int uses = 0;
    if (!world || ++uses % 4096 == 0 || !world->client.CanChat()) world = std::make_unique<World>();
    world->listener->Send(world->peer, {data, size}, Delivery::Reliable);
    world->client.Service();
    platform::net::TransportEvent e;
    while (world->listener->Poll(e)) {
    }
    return 0;
}
