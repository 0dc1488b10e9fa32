/*
 * Describes a buff as one row of data: what it does, its parameters, how long it lasts and how it
 * is drawn. SetBuffInfo reads JSON through the row's JsonMembers list and replaces the table;
 * GetBuffInfo then hands out rows by id. A load has to come first, because the table starts with
 * no rows.
 */
#pragma once
// Buffs ("Buff.json"): timed effects on a fighter. Unset until the first load.
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

// What a buff does: the "type" of its row (names so spelled, part of the data). AURA is 1000.
enum class BuffType : int {
    // Also the type of a row that names none, since the field starts at 0.
    NONE = 0,
    MOVEMENT_SPEED_BUFF = 1,
    ATTACK_BUFF = 2,
    DEFENSE_BUFF = 3,
    SP_RECOVER_BUFF = 4,
    COOLDOWN_REDUTION_BUFF = 5,
    SP_CONSUME_REDUTION_BUFF = 6,
    HP_RECOVER_TICK = 7,
    ALPHA_ATTACK_BUFF = 8,
    BETA_ATTACK_BUFF = 9,
    GAMMA_ATTACK_BUFF = 10,
    ALPHA_DEFENSE_BUFF = 11,
    BETA_DEFENSE_BUFF = 12,
    GAMMA_DEFENSE_BUFF = 13,
    HP_DAMAGE_TICK = 14,
    SP_RECOVER_TICK = 15,
    SP_DAMAGE_TICK = 16,
    MORE_CR_MORE_POWER = 17,
    RIGHT_SONG_RIGHT_SING = 18,
    SUPER_ARMOR = 19,
    SUPER_ARMOR_CANCEL = 20,
    KNOCK_RESIST = 21,
    SHIELD = 22,
    AURA = 1000,
};

class BuffData {
public:
    // The id that GetBuffInfo matches comes from SerialDataInfo. The type stays a plain int, so a
    // number outside BuffType is kept as it is.
    class BuffDataInfo : public SerialDataInfo {
    public:
        std::string name;
        // A BuffType.
        int type = 0;
        // Meaning by `type`.
        int parameter1 = 0;
        int parameter2 = 0;
        int parameter3 = 0;
        int parameter4 = 0;
        int parameter5 = 0;
        // Text parameters, beside the five numbers above.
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
            // JsonMembersWith joins these fields to those of SerialDataInfo, id among them. A new
            // member must be added here too, or it keeps its default whatever the JSON holds.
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
    // Null when no row has the id. Ask again after a load instead of keeping the pointer, as the
    // load replaces the rows.
    const BuffDataInfo* GetBuffInfo(int id) const;

private:
    TableList<BuffDataInfo> Table;
};
