#pragma once
// Room search conditions of the filtered lobbies, in the service's own small grammar:
//
//   filter     := "" | condition { "AND" condition }
//   condition  := name "=" ( integer | text )
//   name       := letter { letter | digit | "_" }       integer := [ "-" ] digit { digit }
//   text       := '"' { any character but '"' } '"'
//
// "AND" is matched without regard to case; anything else (other operators, OR, parentheses, single
// quotes, a trailing AND) is refused with the reason and its column. A condition holds when the room's
// lobby-visible property of that name has the same kind and value.
//
//   auto filter = RoomFilter::Parse("C0 = \"1\" AND C1 = 3");
//   if (!filter) Log::Warning(filter.error());
//   filter->Matches(room.lobbyProperties);
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

namespace platform::net {

class RoomFilter {
public:
    static constexpr size_t kMaxLength = 1024;
    static constexpr size_t kMaxConditions = 16;

    struct Condition {
        std::string key;
        std::variant<int64_t, std::string> value;
    };

    static Result<RoomFilter> Parse(std::string_view text);
    // The empty filter matches every room.
    bool Matches(const Json& properties) const;
    const std::vector<Condition>& Conditions() const { return conditions_; }

private:
    std::vector<Condition> conditions_;
};

}  // namespace platform::net
