#pragma once
// Behaviours of computer-controlled fighters ("AI.json"): per AI id, conditions in priority order saying
// when each applies, how the fighter moves and which skill slots it may use. Starts empty.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/core/Result.h"

class AIData {
public:
    enum class SkillSlot : int { Q = 0, W = 1, E = 2, R = 3, T = 4 };
    // 0 has no name: what a missing key leaves.
    enum class AIDataSkillTarget : int {
        Stage = 1,
        DamageMost = 2,
        HighHp = 3,
        LowHp = 4,
        Nearest = 5,
        Singer = 6,
        HealMost = 7
    };
    enum class AIDataSkillTeam : int { Ally = 0, Enemy = 1 };
    // 0 has no name: what a missing key leaves.
    enum class AIDataConditionMove : int {
        Close = 1,
        KeepAtkDistance = 2,
        Follow = 3,
        Standby = 4,
        Flee = 5,
        FollowAllySinger = 6
    };

    class AIDataSkill {
    public:
        SkillSlot id = SkillSlot::Q;
        AIDataSkillTarget target{};
        // Enemy means opponents; every other value the fighter's own side.
        AIDataSkillTeam team = AIDataSkillTeam::Ally;
        // For a singing skill: seconds sung before the cast, and the power added over the whole song.
        int songSec = 0;
        int songPower = 0;

        // Song power fed per second of singing: 1 without seconds, else |songPower / songSec|.
        float songPowerPerSec() const;

        static constexpr auto JsonMembers() {
            using R = AIDataSkill;
            return std::make_tuple(
                platform::JsonField("id", &R::id), platform::JsonField("target", &R::target),
                platform::JsonField("team", &R::team), platform::JsonField("songSec", &R::songSec),
                platform::JsonField("songPower", &R::songPower));
        }
    };

    class AIDataCondition {
    public:
        // Buff ids the fighter must all carry; empty for none.
        std::vector<int> buff;
        // Ceilings in whole percent; `sp` 0 or less means any.
        int hp = 0;
        int sp = 0;
        AIDataConditionMove move{};
        std::vector<AIDataSkill> skills;
        // Keep the current enemy target.
        bool aim = false;
        // Actions per minute.
        int apmMin = 0;
        int apmMax = 0;

        static constexpr int kDefaultApmMin = 10;
        static constexpr int kDefaultApmMax = 50;

        // Seconds per action at each figure of the actions per minute; a figure of 0 or less is replaced
        // by the default condition's, with a warning.
        float secPerActMin() const;
        float secPerActMax() const;
        // Every listed buff id is among `buffNow`; an empty list always matches.
        bool IsBuffMatch(const std::vector<int>& buffNow) const;

        static constexpr auto JsonMembers() {
            using R = AIDataCondition;
            return std::make_tuple(
                platform::JsonField("buff", &R::buff), platform::JsonField("hp", &R::hp),
                platform::JsonField("sp", &R::sp), platform::JsonField("move", &R::move),
                platform::JsonField("skills", &R::skills), platform::JsonField("aim", &R::aim),
                platform::JsonField("apmMin", &R::apmMin), platform::JsonField("apmMax", &R::apmMax));
        }
    };

    class AIDataInfo {
    public:
        int id = 0;
        std::vector<AIDataCondition> content;

        // The first condition that holds at these percentages and buffs; the default condition when none.
        AIDataCondition FindAICondition(int hp, int sp, const std::vector<int>& buffNow) const;
        // The same rule without the default: the first matching condition of the row, null for none.
        const AIDataCondition* MatchAICondition(int hp, int sp, const std::vector<int>& buffNow) const;
        // Close in on the nearest opponent with slot Q; always applies. Logs that it was made.
        static AIDataCondition genDefault();

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("id", &AIDataInfo::id),
                                   platform::JsonField("content", &AIDataInfo::content));
        }
    };

    static AIData& GetInstance();

    // A missing or empty text keeps the table (with a warning); a text that does not parse fails and
    // keeps it too.
    platform::Status Setup(std::optional<std::string_view> json);
    // A copy of the first row with the id; a fresh default behaviour, with a warning, when there is none.
    AIDataInfo Find(int id) const;
    // Id 0 with the one default condition.
    static AIDataInfo genDefault();

    std::vector<AIDataInfo> table;
};
