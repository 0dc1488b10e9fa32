#pragma once
// One granted reward, as replies and the task table carry it (JSON keys are the member names).
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/core/DateTime.h"
#include "platform/core/JsonRecord.h"

class GiftDataObject {
public:
    // The gift's id, used to collect it.
    std::string uuid;
    // The sender shown.
    std::string from;
    std::string message;
    // The kind of the stuff, lower case: "item", "weapon", "armor", "card", "gold", "gem".
    std::string type;
    // Master-data id of the stuff.
    int32_t id = 0;
    int32_t amount = 0;
    // The date-time after which the gift expires; empty for none.
    std::string endTime;
    // `endTime` read, on first use; not part of the record's JSON.
    platform::DateTime endTimeCache;

    bool IsNoEndTime() const { return endTime.empty(); }
    // The deadline, read from `endTime` while the cache still holds the empty date-time; a text that is
    // no date-time leaves it empty, which is long past.
    platform::DateTime GetEndTime() {
        if (endTimeCache == platform::DateTime())
            if (auto parsed = platform::DateTime::Parse(endTime)) endTimeCache = *parsed;
        return endTimeCache;
    }

    static constexpr auto JsonMembers() {
        using R = GiftDataObject;
        return std::make_tuple(platform::JsonField("uuid", &R::uuid), platform::JsonField("from", &R::from),
                               platform::JsonField("message", &R::message),
                               platform::JsonField("type", &R::type), platform::JsonField("id", &R::id),
                               platform::JsonField("amount", &R::amount),
                               platform::JsonField("endTime", &R::endTime));
    }
};
