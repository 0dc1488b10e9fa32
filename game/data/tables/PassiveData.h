/*
 * Describes one passive row, how its JSON keys map to members, and the table that holds the rows.
 * SetPassiveInfo fills the table and GetPassiveInfo hands out pointers to its rows, so the table
 * stays the owner and callers only read.
 */
#pragma once
// Passives ("Passive.json"): effects that equipment and non-player characters carry.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

// What triggers a passive: the "type" of its row.
enum class PassiveType : int {
    // Also what a row without a "type" reads as, since the member defaults to 0. Rows store the
    // plain number, so renumbering a value here changes the meaning of existing data.
    NONE = 0,
    TIMER = 1,
    HP_VALUE = 2,
    SP_VALUE = 3,
    COMBO_HIT = 4,
    ALPHA_VALUE = 5,
    BETA_VALUE = 6,
    GAMMA_VALUE = 7,
    GAIN_ALPHA = 8,
    GAIN_BETA = 9,
    GAIN_GAMMA = 10,
    HP_HURT = 11,
};

class PassiveData {
public:
    class PassiveDataInfo : public SerialDataInfo {
    public:
        std::string name;
        // A PassiveType.
        int type = 0;
        int parameter1 = 0;
        int parameter2 = 0;
        int parameter3 = 0;
        int parameter4 = 0;
        int parameter5 = 0;
        std::string sparameter1;
        // Buffs given while the passive is triggered.
        std::vector<int> triggerBuff;
        int iconID = 0;

        PassiveDataInfo() = default;
        PassiveDataInfo(int id, std::string name, int type, int parameter1, int parameter2, int parameter3);

        static constexpr auto JsonMembers() {
            using R = PassiveDataInfo;
            // The base puts "id" in front, so it is not listed again. A new member has to be added
            // here as well, or loading leaves it at its default.
            return JsonMembersWith(platform::JsonField("name", &R::name),
                                   platform::JsonField("type", &R::type),
                                   platform::JsonField("parameter1", &R::parameter1),
                                   platform::JsonField("parameter2", &R::parameter2),
                                   platform::JsonField("parameter3", &R::parameter3),
                                   platform::JsonField("parameter4", &R::parameter4),
                                   platform::JsonField("parameter5", &R::parameter5),
                                   platform::JsonField("sparameter1", &R::sparameter1),
                                   platform::JsonField("triggerBuff", &R::triggerBuff),
                                   platform::JsonField("iconID", &R::iconID));
        }
    };

    static PassiveData& GetInstance();

    platform::Status SetPassiveInfo(std::string_view json);
    // Warns with the buff table's text.
    const PassiveDataInfo* GetPassiveInfo(int id) const;

private:
    // Starts as an empty list and not as unset, so before the first load the table already counts
    // as present, just without rows.
    TableList<PassiveDataInfo> Table = std::vector<PassiveDataInfo>();
};
