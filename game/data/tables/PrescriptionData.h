/*
 * Holds recipe rows that are filled from JSON, then read either one at a time by id or as a whole
 * list. Both ways give read-only access to rows the table owns.
 */
#pragma once
// Crafting recipes ("Prescription.json"). Unset until the first load.
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class PrescriptionData {
public:
    class PrescriptionDataInfo {
    public:
        int id = 0;
        // Material item ids, and the amount of the material at the same position.
        std::vector<int> formulaItemID;
        // Read together with formulaItemID: ids [7, 9] with amounts [3, 1] mean three of item 7
        // and one of item 9. Reordering one list alone breaks the pairs.
        std::vector<int> formulaItemAmount;
        int quality = 0;

        static constexpr auto JsonMembers() {
            using R = PrescriptionDataInfo;
            return std::make_tuple(platform::JsonField("id", &R::id),
                                   platform::JsonField("formulaItemID", &R::formulaItemID),
                                   platform::JsonField("formulaItemAmount", &R::formulaItemAmount),
                                   platform::JsonField("quality", &R::quality));
        }
    };

    static PrescriptionData& GetInstance();

    platform::Status SetPrescriptionDataInfo(std::string_view json);
    const PrescriptionDataInfo* GetPrescriptionDataInfo(int id) const;
    // Hands out the holder itself, which may still be unset, so test it before going through the
    // rows.
    const TableList<PrescriptionDataInfo>& GetPrescriptionDataInfos() const { return Table; }

private:
    TableList<PrescriptionDataInfo> Table;
};
