/*
 * Keeps the item table on the engine's single instance, fills it from JSON and finds an item by
 * id, with a message when none matches.
 */
#include "game/data/tables/ItemData.h"

#include "platform/engine/Engine.h"

ItemData& ItemData::GetInstance() {
    return platform::Engine::Require().Single<ItemData>();
}

platform::Status ItemData::SetItemDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const ItemData::ItemDataInfo* ItemData::GetItemInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const ItemDataInfo& r) { return r.id == id; }, "Missing Item Infomation: ", id);
}
