#pragma once
// The base of every reply record of the game server.
#include <string>
#include <tuple>

#include "platform/core/JsonRecord.h"

namespace APIData {

struct Response {
    // 0 or more: carried out. Below 0: refused, and `result` is the text to show.
    int errorCode = 0;
    std::string result;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("errorCode", &Response::errorCode),
                               platform::JsonField("result", &Response::result));
    }
};

}  // namespace APIData
