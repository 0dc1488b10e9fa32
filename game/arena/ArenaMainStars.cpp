// The stage result's star test.
#include <algorithm>

#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/NetPlayer.h"

// For each condition that reads param, the length is checked first, so a short or empty list earns
// no star instead of reading past its end. Conditions not listed here give no star.
bool ArenaMain::IsGotStar(StageInfoData::StarConditionType starType, const std::vector<int>& param,
                          int value) const {
    using Type = StageInfoData::StarConditionType;
    switch (starType) {
    case Type::TotalHurt:
    // An upper limit: with param[0] = 3, a value of 3 still passes and 4 fails.
    case Type::TotalDeaths: return !param.empty() && param[0] >= value;
    case Type::ClearanceMinutes: {
        const ArenaEvent* script = ArenaEvent::Instance();
        // The time comes from the stage script, not from value, so without a script there is no
        // star.
        return !param.empty() && script && script->gameTime <= static_cast<float>(param[0]);
    }
    case Type::KillMonster: return !param.empty() && value >= param[0];
    case Type::PassOccupation: {
        const auto* room = platform::net::MultiplayerClient::Of(platform::Engine::Require()).CurrentRoom();
        if (!room || room->Players().size() <= 2 || param.size() < 3) return false;
        std::vector<int> classes;
        for (size_t i = 0; i < 3; ++i) {
            const auto& props = room->Players()[i]->CustomProperties();
            auto it = props.find("Class");
            // A missing or non-integer class becomes -1, which keeps three entries to compare.
            classes.push_back(it != props.end() && it->is_number_integer() ? it->get<int>() : -1);
        }
        std::vector<int> wanted(param.begin(), param.begin() + 3);
        // Sorting both lists ignores seat order but keeps duplicates: {4, 1, 1} matches {1, 4, 1}
        // but not {1, 4, 4}.
        std::sort(classes.begin(), classes.end());
        std::sort(wanted.begin(), wanted.end());
        return classes == wanted;
    }
    case Type::NoDeathWhenPass: {
        const ArenaReferee* referee = ArenaReferee::Instance();
        if (!referee) return true;
        for (const auto& [name, network] : referee->actorNetwork)
            if (name.rfind("User", 0) == 0 && network && network->HasStatus("HP") && network->Status("HP") <= 0)
                return false;
        return true;
    }
    case Type::Pass: return true;
    default: return false;
    }
}
