// The realtime service's handling of peer input: each input is one message from a peer that has said
// hello and sits in a room with another member, through the decoder and every operation's reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/MultiplayerServer.h"

namespace {

using namespace platform::net;

struct World {
    LocalNetwork network;
    std::unique_ptr<ServerTransport> listener = network.Listen("local:relay");
    MultiplayerServer server{*listener};
    std::unique_ptr<ClientTransport> fuzzer = network.Connect("local:relay");
    std::unique_ptr<ClientTransport> other = network.Connect("local:relay");

    World() {
        for (auto* peer : {fuzzer.get(), other.get()}) {
            Send(*peer,
                 {{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", "u"}, {"nick", "n"}});
            Send(*peer, {{"op", "joinOrCreate"},
                         {"room", "R"},
                         {"props", platform::Json::object()},
                         {"opts", ToJson(RoomOptions{})}});
        }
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
    // A fresh world every few thousand inputs keeps rooms and peers from piling up.
    static std::unique_ptr<World> world;
    static int uses = 0;
    if (!world || ++uses % 4096 == 0) world = std::make_unique<World>();
    world->fuzzer->Send({data, size}, Delivery::Reliable);
    world->server.Service();
    world->Drain();
    return 0;
}
