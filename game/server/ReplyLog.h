#pragma once
// How a reply record's text goes into the log: account secrets masked, and a long text cut.
//
//   ReplyLog::Warning(response->Result);
//
// The values of "seqID", "transferID", "sessionID", "sessionKey", "PushID", "pushID" and "deviceID" are
// replaced by as many '*' as they have characters, wherever they sit in the record, so the line keeps the
// reply's form and length. A text of kCutLength characters (UTF-16 units) or more is then logged as its
// first kCutLength characters followed by "...".
#include <cstddef>
#include <string>
#include <string_view>

class ReplyLog {
public:
    ReplyLog() = delete;

    static constexpr std::size_t kCutLength = 1000;

    static std::string Masked(std::string_view json);
    // Masked, then cut.
    static std::string ForLog(std::string_view json);
    static void Warning(std::string_view json);

    static bool IsSecretKey(std::string_view key);
};
