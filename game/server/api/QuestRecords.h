#pragma once
// Quest records of the server's family that the player cache keeps.
#include <optional>
#include <tuple>
#include <vector>

#include "platform/core/JsonRecord.h"

namespace APIData {

// Which stage groups the quest screens open and which quests count as done.
struct StageOpenInfo {
    std::optional<std::vector<int>> openGroupID;
    std::optional<std::vector<int>> completeQuestID;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("openGroupID", &StageOpenInfo::openGroupID),
                               platform::JsonField("completeQuestID", &StageOpenInfo::completeQuestID));
    }
};

}  // namespace APIData
