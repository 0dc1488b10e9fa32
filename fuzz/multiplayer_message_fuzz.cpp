// The realtime service's handling of peer input: each input is one message from a peer that has said
// hello and sits in a room with another member, through the decoder and every operation's reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LocalPeers.h"
#include "platform/multiplayer/MultiplayerServer.h"

namespace {

using namespace platform::net;

struct World : fuzz::ServiceWorld<MultiplayerServer> {
    World() : ServiceWorld("local:relay") {
        for (auto* peer : {fuzzer.get(), other.get()}) {
            Send(*peer,
                 {{"op", "hello"}, {"app", "a"}, {"ver", "1"}, {"region", 0}, {"user", ""}, {"nick", "n"}});
            Send(*peer, {{"op", "joinOrCreate"},
                         {"room", "R"},
                         {"props", platform::Json::object()},
                         {"opts", ToJson(RoomOptions{})}});
        }
        Settle();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The service logs every refusal; keep it off standard error.
    fuzz::QuietLog();
    // A fresh world every few thousand inputs keeps rooms and peers from piling up.
    fuzz::Recycled<World>().Feed(data, size);
    return 0;
}
