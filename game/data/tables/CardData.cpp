/*
 * Serves card rows by id from a table that starts with built-in rows, read by the same code as
 * loaded JSON, and is replaced whole by a load.
 */
#include "game/data/tables/CardData.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Read through the rows' own member list, as a loaded table is.
constexpr const char* kBuiltInRows = R"rows([
    {"id": 0, "name": "無卡片", "atlasName": "atlas", "iconName": "icon", "image": "image"},
    {"id": 1, "name": "防禦小蘭", "atlasName": "CARD_01", "iconName": "0001", "image": "image",
     "defAlpha": 100, "defBeta": 100, "defGamma": 100},
    {"id": 2, "name": "壞掉小蘭", "atlasName": "CARD_01", "iconName": "0002", "image": "image",
     "atkAlpha": 100, "atkBeta": 100, "atkGamma": 100},
    {"id": 3, "name": "無口系", "atlasName": "CARD_01", "iconName": "0003", "image": "image"},
    {"id": 4, "name": "看板娘", "atlasName": "CARD_01", "iconName": "0004", "image": "image",
     "atkAlpha": 1000, "atkBeta": 1000, "atkGamma": 1000, "defAlpha": 1000, "defBeta": 1000, "defGamma": 1000}
])rows";

}  // namespace

CardData::CardData() {
    // A failed read is logged and the object is still made, so lookups then run on whatever the
    // table holds.
    if (platform::Status read = TableRows::Replace(Table, kBuiltInRows); !read)
        platform::Log::Error("The built-in card rows do not read: " + read.error());
}

CardData& CardData::GetInstance() {
    return platform::Engine::Require().Single<CardData>();
}

platform::Status CardData::SetCardDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const CardData::CardDataInfo* CardData::GetCardDataInfo(int id) const {
    // Row 0 is the built-in card that stands for no card, so asking for it is normal; without this
    // line the lookup would find that row and return it.
    if (id == 0) return nullptr;
    return TableRows::FirstOrWarn(
        Table, [id](const CardDataInfo& r) { return r.id == id; }, "Missing Card Infomation: ", id);
}
