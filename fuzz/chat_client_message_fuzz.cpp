// The chat client's handling of what the service sends: each input is one message to a client that
// is connected, holds a public channel and a private conversation, through the decoder and every
// report's reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LocalPeers.h"
#include "platform/chat/ChatClient.h"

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
        client.Connect("a", "1", "me", "");
        client.Service();
        TransportEvent e;
        while (listener->Poll(e))
            if (e.kind == TransportEvent::Kind::Connected) peer = e.peer;
        fuzz::Send(*listener, peer, {{"op", "welcome"}, {"user", "me"}});
        fuzz::Send(*listener, peer, {{"op", "subscribed"}, {"channels", {"c"}}, {"results", {true}}});
        fuzz::Send(*listener, peer, {{"op", "private"}, {"sender", "o"}, {"to", "me"}, {"msg", "hi"}});
        client.Service();
    }
    // A refusal closes the connection.
    static bool Closed(World& world) { return !world.client.CanChat(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    // A fresh client every few thousand inputs keeps channel lines from piling up (and connects again
    // after a refusal closed it).
    World& world = fuzz::Recycled<World>(&World::Closed);
    world.listener->Send(world.peer, {data, size}, Delivery::Reliable);
    world.client.Service();
    fuzz::Drain(*world.listener);
    return 0;
}
