#pragma once
// Buffs ("Buff.json"): timed effects on a fighter. Unset until the first load.
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class BuffData {
public:
    class BuffDataInfo : public SerialDataInfo {
    public:
        std::string name;
        int type = 0;
        // Meaning by `type`.
        int parameter1 = 0;
        int parameter2 = 0;
        int parameter3 = 0;
        int parameter4 = 0;
        int parameter5 = 0;
        std::string sparameter1;
        std::string sparameter2;
        int powerType = 0;
        int maxStackCount = 0;
        int durationType = 0;
        // Seconds; 999 or more never runs out.
        int duration = 0;
        int durationMultiplier = 0;
        int PriorityAscending = 0;
        bool isShowIcon = false;
        std::string atlasName;
        std::string iconName;
        std::string buffFX;

        static constexpr auto JsonMembers() {
            using R = BuffDataInfo;
            return JsonMembersWith(
                platform::JsonField("name", &R::name), platform::JsonField("type", &R::type),
                platform::JsonField("parameter1", &R::parameter1),
                platform::JsonField("parameter2", &R::parameter2),
                platform::JsonField("parameter3", &R::parameter3),
                platform::JsonField("parameter4", &R::parameter4),
                platform::JsonField("parameter5", &R::parameter5),
                platform::JsonField("sparameter1", &R::sparameter1),
                platform::JsonField("sparameter2", &R::sparameter2),
                platform::JsonField("powerType", &R::powerType),
                platform::JsonField("maxStackCount", &R::maxStackCount),
                platform::JsonField("durationType", &R::durationType),
                platform::JsonField("duration", &R::duration),
                platform::JsonField("durationMultiplier", &R::durationMultiplier),
                platform::JsonField("PriorityAscending", &R::PriorityAscending),
                platform::JsonField("isShowIcon", &R::isShowIcon),
                platform::JsonField("atlasName", &R::atlasName),
                platform::JsonField("iconName", &R::iconName), platform::JsonField("buffFX", &R::buffFX));
        }
    };

    static BuffData& GetInstance();

    platform::Status SetBuffInfo(std::string_view json);
    const BuffDataInfo* GetBuffInfo(int id) const;

private:
    TableList<BuffDataInfo> Table;
};
