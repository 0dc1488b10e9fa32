/*
 * Tells the kind of an id by dividing it by "serialRange" and looking the quotient up in a map
 * from block index to kind. The map is built from the integer settings on first use and then kept
 * in the engine, while the range is read on each call. Rows remember their own answer, so only
 * unresolved rows come back here.
 */
#include "game/data/tables/SerialDataInfo.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "game/data/tables/ConfigIntData.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Block index to kind; built once per engine, at the first lookup after the settings are loaded.
struct SerialDataTypeTable {
    // Optional, so that a map that was built but is empty differs from one not built yet.
    std::optional<std::map<int, ClientDataType>> dataTypeTable;
};

// The order matters: when two settings name the same block, the earlier entry keeps it.
constexpr std::pair<const char*, ClientDataType> kSerialIndexKeys[] = {
    {"itemSerialIndex", ClientDataType::Item},         {"weaponSerialIndex", ClientDataType::Weapon},
    {"armorSerialIndex", ClientDataType::Armor},       {"cardSerialIndex", ClientDataType::Card},
    {"skillSerialIndex", ClientDataType::Skill},       {"buffSerialIndex", ClientDataType::Buff},
    {"passiveSerialIndex", ClientDataType::Passive},   {"songSerialIndex", ClientDataType::Song},
    {"areaInfoSerialIndex", ClientDataType::AreaInfo}, {"npcSerialIndex", ClientDataType::NPC},
};

std::map<int, ClientDataType> BuildDataTypeTable(const ConfigIntData& config) {
    std::map<int, ClientDataType> table;
    // Remembers which setting took each block, so the warning can name both.
    std::map<int, const char*> claimedBy;
    for (const auto& [key, kind] : kSerialIndexKeys) {
        const int index = config.GetConfig(key);
        // -1 is how an absent setting reads; such a kind has no block.
        if (index == -1) continue;
        auto [it, inserted] = claimedBy.emplace(index, key);
        if (!inserted) {
            platform::Log::Warning(std::string("Serial index ") + std::to_string(index) + " of " + key +
                                   " is already taken by " + it->second + "; its ids read as Unknown");
            continue;
        }
        table.emplace(index, kind);
    }
    return table;
}

}  // namespace

ClientDataType SerialDataInfo::GetDataTypeByID(int ID) {
    SerialDataTypeTable& state = platform::Engine::Require().Single<SerialDataTypeTable>();
    const ConfigIntData& config = ConfigIntData::GetInstance();
    if (!state.dataTypeTable) {
        // A table built from missing settings would stay wrong for the whole run.
        if (!config.GetTable()) return ClientDataType::Unknown;
        state.dataTypeTable = BuildDataTypeTable(config);
    }
    const int range = config.GetConfig("serialRange");
    // Also guards the division below against zero.
    if (range <= 0) return ClientDataType::Unknown;
    // With a range of 1000000, id 1000001 gives block 1 and id 999999 gives block 0.
    auto it = state.dataTypeTable->find(ID / range);
    return it == state.dataTypeTable->end() ? ClientDataType::Unknown : it->second;
}

ClientDataType SerialDataInfo::GetDataType() const {
    // Unknown doubles as the "not cached" mark, which is why an unresolved row looks its kind up
    // again. A later change of id does not reset the cache.
    if (_dataType != ClientDataType::Unknown) return _dataType;
    _dataType = GetDataTypeByID(id);
    return _dataType;
}
