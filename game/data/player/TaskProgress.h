#pragma once
// The player's progress on one task; complete when `count` reaches the task row's `amount`.
#include <tuple>

#include "platform/core/JsonRecord.h"

class TaskProgress {
public:
    int id = 0;
    int count = 0;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("id", &TaskProgress::id),
                               platform::JsonField("count", &TaskProgress::count));
    }
};
