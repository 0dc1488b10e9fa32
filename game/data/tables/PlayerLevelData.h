#pragma once
// The player's level rows ("PlayerLevel.json"). Unset until the first load.
#include <string_view>

#include "game/data/tables/TableRows.h"

class PlayerLevelData {
public:
    class PlayerLevelDataInfo {
    public:
        int level = 0;
        // Most action points at this level.
        int actionPointLimit = 0;
        // The avatar's base hit points and attack at this level.
        int hp = 0;
        int atk = 0;

        static constexpr auto JsonMembers() {
            using R = PlayerLevelDataInfo;
            return std::make_tuple(platform::JsonField("level", &R::level),
                                   platform::JsonField("actionPointLimit", &R::actionPointLimit),
                                   platform::JsonField("hp", &R::hp), platform::JsonField("atk", &R::atk));
        }
    };

    static PlayerLevelData& GetInstance();

    platform::Status SetPlayerLevelDataInfo(std::string_view json);
    const PlayerLevelDataInfo* GetPlayerLevelDataInfo(int level) const;

private:
    TableList<PlayerLevelDataInfo> Table;
};
