// The chat service's handling of peer input: each input is one message from a peer that has said
// hello, subscribed a channel shared with another peer and is watched by it as a friend, through the
// decoder and every request's reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LocalPeers.h"
#include "platform/chat/ChatServer.h"
#include "platform/core/ServiceToken.h"

namespace {

struct World : fuzz::ServiceWorld<platform::chat::ChatServer> {
    World() : ServiceWorld("local:chat", {.tokenSecret = "fuzz", .lineBurst = 1 << 30}) {
        const char* users[] = {"f", "o"};
        int i = 0;
        for (auto* peer : {fuzzer.get(), other.get()}) {
            const std::string user = users[i++];
            Send(*peer,
                 {{"op", "hello"},
                  {"app", "a"},
                  {"ver", "1"},
                  {"region", "asia"},
                  {"user", user},
                  {"token", platform::IssueServiceToken("fuzz", user, platform::UnixSeconds() + 3600)}});
            Send(*peer, {{"op", "subscribe"}, {"channels", {"c"}}});
        }
        Send(*other, {{"op", "friends"}, {"users", {"f"}}});
        Settle();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The service logs every refusal; keep it off standard error.
    fuzz::QuietLog();
    // A fresh world every few thousand inputs keeps subscriptions and friends from piling up (and
    // brings the peer back after a second hello replaced or closed it).
    fuzz::Recycled<World>().Feed(data, size);
    return 0;
}
