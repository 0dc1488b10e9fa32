/*
 * Defines a card row and the table that holds such rows. The table is filled by the constructor,
 * replaced whole by SetCardDataInfo and read by id through GetCardDataInfo or in full through
 * GetTable. Reading goes through the row's JsonMembers list, and members a row leaves out keep the
 * defaults written here.
 */
#pragma once
// Cards ("Card.json"). Until the first load the table holds five built-in rows.
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class CardData {
public:
    class CardDataInfo : public SerialDataInfo {
    public:
        int rare = 0;
        std::string name;
        std::string atlasName;
        std::string iconName;
        std::string image;
        // Attack and defense each come in three kinds; built-in card 1 sets 100 for the defense
        // three and leaves attack at 0.
        int atkAlpha = 0;
        int atkBeta = 0;
        int atkGamma = 0;
        int defAlpha = 0;
        int defBeta = 0;
        int defGamma = 0;
        // Passive ids and the card level each needs.
        int pskill1 = 0;
        // Goes with pskill1 by number, as the two pairs below do with theirs.
        int pskill1RequireLV = 0;
        int pskill2 = 0;
        int pskill2RequireLV = 0;
        int pskill3 = 0;
        int pskill3RequireLV = 0;
        int expCurve = 0;
        int baseLevel = 0;
        int maxLimit = 0;
        // Experience per card level given when the card is fed to another.
        int saleExp = 0;
        std::string cv;

        static constexpr auto JsonMembers() {
            using R = CardDataInfo;
            // Adds the card's fields to those of SerialDataInfo, where the id comes from.
            return JsonMembersWith(
                platform::JsonField("rare", &R::rare), platform::JsonField("name", &R::name),
                platform::JsonField("atlasName", &R::atlasName),
                platform::JsonField("iconName", &R::iconName), platform::JsonField("image", &R::image),
                platform::JsonField("atkAlpha", &R::atkAlpha), platform::JsonField("atkBeta", &R::atkBeta),
                platform::JsonField("atkGamma", &R::atkGamma), platform::JsonField("defAlpha", &R::defAlpha),
                platform::JsonField("defBeta", &R::defBeta), platform::JsonField("defGamma", &R::defGamma),
                platform::JsonField("pskill1", &R::pskill1),
                platform::JsonField("pskill1RequireLV", &R::pskill1RequireLV),
                platform::JsonField("pskill2", &R::pskill2),
                platform::JsonField("pskill2RequireLV", &R::pskill2RequireLV),
                platform::JsonField("pskill3", &R::pskill3),
                platform::JsonField("pskill3RequireLV", &R::pskill3RequireLV),
                platform::JsonField("expCurve", &R::expCurve),
                platform::JsonField("baseLevel", &R::baseLevel),
                platform::JsonField("maxLimit", &R::maxLimit), platform::JsonField("saleExp", &R::saleExp),
                platform::JsonField("cv", &R::cv));
        }
    };

    // Made with the built-in rows.
    CardData();
    static CardData& GetInstance();

    // Drops the built-in rows too; none of them is merged with the loaded ones.
    platform::Status SetCardDataInfo(std::string_view json);
    // Id 0 answers nothing at once, without a warning.
    const CardDataInfo* GetCardDataInfo(int id) const;
    // The list can be unset, for example after a load of empty text, so check it before
    // dereferencing it.
    const TableList<CardDataInfo>& GetTable() const { return Table; }

private:
    TableList<CardDataInfo> Table;
};
