/*
 * Declares the row layout and the table for these fighters. A load turns JSON text into rows
 * through the member lists given here, and a lookup by id then hands out a pointer to one of the
 * stored rows. The table object is obtained from the current engine, so its rows belong to that
 * engine and a load must come before lookups can succeed.
 */
#pragma once
// Computer-controlled fighters ("NPC.json") that stages spawn: stats, skills, shields, AI and loot.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class NPCData {
public:
    // The id used for lookups comes from the base class. Each initializer is also the value for a
    // key missing from the text: a row holding only id 9 and maxSP 7 has maxSP 7, no loot and -1
    // in all five skill slots.
    class NPCDataInfo : public SerialDataInfo {
    public:
        // A thing shown as possible loot; `id` is a serial id of any kind.
        class LootData {
        public:
            int id = 0;
            static constexpr auto JsonMembers() {
                return std::make_tuple(platform::JsonField("id", &LootData::id));
            }
        };

        std::string name;
        std::string prefabName;
        bool isBoss = false;
        std::string appearFX;
        int team = 0;
        int maxHP = 0;
        int maxSP = 0;
        // Above 0 the fighter carries a shield.
        int maxShield = 0;
        int shieldType = 0;
        std::vector<int> shieldTypeParam;
        int shieldPierce = 0;
        std::string shieldFX;
        int shieldBreakRestore = 0;
        std::vector<int> shieldBreakBuff;
        int shieldBreakStun = 0;
        std::string shieldBreakFX;
        int moveSpeed = 0;
        int atk = 0;
        int atkAlpha = 0;
        int atkBeta = 0;
        int atkGamma = 0;
        int def = 0;
        int defAlpha = 0;
        int defBeta = 0;
        int defGamma = 0;
        // Skill steps of the five slots; -1 for none.
        int skillID_Q = -1;
        int skillID_W = -1;
        int skillID_E = -1;
        int skillID_R = -1;
        int skillID_T = -1;
        std::vector<int> passiveSet;
        std::vector<LootData> loots;
        int aiID = 0;

        // Ties each JSON key to its field. A new field needs an entry here as well, or loading
        // leaves it at its default. The keys must match the data file exactly, including case.
        static constexpr auto JsonMembers() {
            using R = NPCDataInfo;
            // Adds the fields below to those of the base class, which is how the id gets read
            // along with them.
            return JsonMembersWith(
                platform::JsonField("name", &R::name), platform::JsonField("prefabName", &R::prefabName),
                platform::JsonField("isBoss", &R::isBoss), platform::JsonField("appearFX", &R::appearFX),
                platform::JsonField("team", &R::team), platform::JsonField("maxHP", &R::maxHP),
                platform::JsonField("maxSP", &R::maxSP), platform::JsonField("maxShield", &R::maxShield),
                platform::JsonField("shieldType", &R::shieldType),
                platform::JsonField("shieldTypeParam", &R::shieldTypeParam),
                platform::JsonField("shieldPierce", &R::shieldPierce),
                platform::JsonField("shieldFX", &R::shieldFX),
                platform::JsonField("shieldBreakRestore", &R::shieldBreakRestore),
                platform::JsonField("shieldBreakBuff", &R::shieldBreakBuff),
                platform::JsonField("shieldBreakStun", &R::shieldBreakStun),
                platform::JsonField("shieldBreakFX", &R::shieldBreakFX),
                platform::JsonField("moveSpeed", &R::moveSpeed), platform::JsonField("atk", &R::atk),
                platform::JsonField("atkAlpha", &R::atkAlpha), platform::JsonField("atkBeta", &R::atkBeta),
                platform::JsonField("atkGamma", &R::atkGamma), platform::JsonField("def", &R::def),
                platform::JsonField("defAlpha", &R::defAlpha), platform::JsonField("defBeta", &R::defBeta),
                platform::JsonField("defGamma", &R::defGamma),
                platform::JsonField("skillID_Q", &R::skillID_Q),
                platform::JsonField("skillID_W", &R::skillID_W),
                platform::JsonField("skillID_E", &R::skillID_E),
                platform::JsonField("skillID_R", &R::skillID_R),
                platform::JsonField("skillID_T", &R::skillID_T),
                platform::JsonField("passiveSet", &R::passiveSet), platform::JsonField("loots", &R::loots),
                platform::JsonField("aiID", &R::aiID));
        }
    };

    static NPCData& GetInstance();

    platform::Status SetNPCDataInfo(std::string_view json);
    // The pointer leads into the current list, so fetch it again after a load instead of storing
    // it.
    const NPCDataInfo* GetNPCDataInfo(int id) const;

private:
    // Starts as a list without rows rather than as an unset table, so a lookup before the first
    // load is a plain miss.
    TableList<NPCDataInfo> Table = std::vector<NPCDataInfo>();
};
