// A game-server reply as the transport judges it, no network: [flags][session key length][session key]
// [HTTP body]. Flags: bit 0 a session is open, bit 1 the call is "CreateSession", bit 2 a "401" may renew.
#include "fuzz/FuzzSupport.h"
#include "game/server/BuildSettings.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/core/Text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const BuildSettings settings;
    fuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const std::string_view key = in.Part();
    std::optional<ServerUtil::Session> session;
    if (flags & 1) {
        ServerUtil::Session open;
        open.ID = "fuzz";
        open.Key = std::string(key);
        session = std::move(open);
    }
    const std::string_view function = (flags & 2) ? "CreateSession" : "GetUserData";
    ServerResponseObject output;
    const ServerUtil::Sent sent =
        ServerUtil::ReadReply(function, in.Rest(), session, (flags & 4) != 0, settings, output);
    if (sent.unreadable && !output.IsFailed) fuzz::Fail("an unreadable reply was not marked failed");
    if (sent.renew && !(flags & 4)) fuzz::Fail("renewed without leave");
    if (sent.created && !(flags & 2)) fuzz::Fail("a session was opened by another call");
    return 0;
}
