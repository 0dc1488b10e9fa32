#pragma once
// One logged HP event of the battle (`ArenaReferee::DamageLog`) and the battle log record written with
// the stage's exit report, with the writer of that text: compact JSON, members in their declared order,
// every character outside printable ASCII written as an upper-case \u unit, so the text stays ASCII.
//
//   referee->AddDamageLog({"Hit", "User1", "NPC4", 10101, -1520});
//   std::string text = BattleLogText(ArenaBattleLog{referee->playerList, ...});
#include <string>
#include <string_view>
#include <tuple>

#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/OrderedMap.h"

struct ArenaDamageLog {
    // "Hit" or "SingHit".
    std::string eventName;
    std::string sourceName;
    std::string targetName;
    int skillID = 0;
    // The signed HP change: negative damage, positive healing.
    int damage = 0;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("eventName", &ArenaDamageLog::eventName),
                               platform::JsonField("sourceName", &ArenaDamageLog::sourceName),
                               platform::JsonField("targetName", &ArenaDamageLog::targetName),
                               platform::JsonField("skillID", &ArenaDamageLog::skillID),
                               platform::JsonField("damage", &ArenaDamageLog::damage));
    }
};

struct ArenaBattleLog {
    const platform::OrderedTextMap& playerList;
    const platform::OrderedMap<int>& totalDamage;
    const platform::OrderedMap<int>& totalHeal;
    const platform::OrderedMap<int>& totalBeDamaged;
    const platform::OrderedMap<int>& totalSkillDamage;
};

// {"playerList":{…},"totalDamage":{…},"totalHeal":{…},"totalBeDamaged":{…},"totalSkillDamage":{…}}
std::string BattleLogText(const ArenaBattleLog& log);
// The text in double quotes: \" \\ \b \t \n \f \r, and \uXXXX (upper-case, UTF-16 units) for every other
// character outside 32 to 126.
void AppendAsciiJsonString(std::string& out, std::string_view utf8);
