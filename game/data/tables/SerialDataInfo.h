#pragma once
// Base of every master-data row keyed by a numeric id (items, weapons, armour, cards, skill steps, skills,
// buffs, passives, songs, areas, non-player characters). Ids of all these kinds share one number space:
// the block an id falls in ("serialRange" ids each) says which table it belongs to.
#include <tuple>

#include "game/data/player/DataType.h"
#include "platform/core/JsonRecord.h"

class SerialDataInfo {
public:
    int id = 0;
    // The cached kind of `id`; not part of the files. Rows are shared read-only, the cache is not.
    mutable ClientDataType _dataType = ClientDataType::Unknown;

    // The kind of any id, from the integer settings. Unknown while the settings are not loaded (asked
    // again next time), for a block without a kind and for a "serialRange" that is not above 0.
    static ClientDataType GetDataTypeByID(int ID);
    // The kind of this row's id, cached once known (an Unknown answer is asked again).
    ClientDataType GetDataType() const;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("id", &SerialDataInfo::id));
    }

protected:
    // A derived row's member list: "id" first, then its own members.
    template <typename... Fields>
    static constexpr auto JsonMembersWith(Fields... fields) {
        return std::tuple_cat(SerialDataInfo::JsonMembers(), std::make_tuple(fields...));
    }
};
