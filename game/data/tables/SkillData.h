#pragma once
// Learnable skills ("Skill.json"): what a player owns, levels up and puts into a loadout's skill slots.
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class SkillData {
public:
    class SkillDataInfo : public SerialDataInfo {
    public:
        // The skill step the skill starts with.
        int skillID = 0;
        // The weapon type that may use the skill.
        int occupation = 0;
        int maxLevel = 0;
        // Below 0 the skill is learned by `learnItem` instead; both below 0: it cannot be learned.
        int learnLevel = 0;
        int learnItem = 0;
        int upgradeCostType = 0;
        // Which of the three skill growth factors scales the skill's steps.
        int powerType = 0;
        std::string atlasName;
        std::string iconName;

        static constexpr auto JsonMembers() {
            using R = SkillDataInfo;
            return JsonMembersWith(platform::JsonField("skillID", &R::skillID),
                                   platform::JsonField("occupation", &R::occupation),
                                   platform::JsonField("maxLevel", &R::maxLevel),
                                   platform::JsonField("learnLevel", &R::learnLevel),
                                   platform::JsonField("learnItem", &R::learnItem),
                                   platform::JsonField("upgradeCostType", &R::upgradeCostType),
                                   platform::JsonField("powerType", &R::powerType),
                                   platform::JsonField("atlasName", &R::atlasName),
                                   platform::JsonField("iconName", &R::iconName));
        }
    };

    static SkillData& GetInstance();

    platform::Status SetSkillDataInfo(std::string_view json);
    const SkillDataInfo* GetSkillInfo(int id) const;
    const TableList<SkillDataInfo>& GetSkillInfos() const { return Table; }

private:
    TableList<SkillDataInfo> Table = std::vector<SkillDataInfo>();
};
