// The chat service's handling of peer input: each input is one message from a peer that has said
// hello, subscribed a channel shared with another peer and is watched by it as a friend, through the
// decoder and every request's reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chat/ChatServer.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/Protocol.h"

namespace {

using namespace platform::net;

struct World {
    LocalNetwork network;
    std::unique_ptr<ServerTransport> listener = network.Listen("local:chat");
    platform::chat::ChatServer server{*listener};
    std::unique_ptr<ClientTransport> fuzzer = network.Connect("local:chat");
    std::unique_ptr<ClientTransport> other = network.Connect("local:chat");

    World() {
        const char* users[] = {"f", "o"};
        int i = 0;
        for (auto* peer : {fuzzer.get(), other.get()}) {
            Send(*peer,
                 {{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", "asia"}, {"user", users[i++]}});
            Send(*peer, {{"op", "subscribe"}, {"channels", {"c"}}});
        }
        Send(*other, {{"op", "friends"}, {"users", {"f"}}});
        server.Service();
        Drain();
    }
    static void Send(ClientTransport& peer, const platform::Json& m) {
        std::vector<uint8_t> bytes;
        Encode(m, bytes);
        peer.Send(bytes, Delivery::Reliable);
    }
    void Drain() {
        TransportEvent e;
        while (fuzzer->Poll(e)) {
        }
        while (other->Poll(e)) {
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The service logs every refusal; keep it off standard error.
    static platform::LogRouter quiet = [] {
        platform::LogRouter r;
        r.SetEchoToStderr(false);
        return r;
    }();
    platform::Log::SetRouter(&quiet);
    // A fresh world every few thousand inputs keeps subscriptions and friends from piling up (and
    // brings the peer back after a second hello replaced or closed it).
    static std::unique_ptr<World> world;
    static int uses = 0;
    if (!world || ++uses % 4096 == 0) world = std::make_unique<World>();
    world->fuzzer->Send({data, size}, Delivery::Reliable);
    world->server.Service();
    world->Drain();
    return 0;
}
