/*
 * Serves the stages of an area from a cache that belongs to the engine and reads the area's file
 * on a miss. Both getters first select the area, which leaves a pointer to its list in the shared
 * state, and then read that pointer.
 */
#include "game/data/tables/StageInfoData.h"

#include <optional>

#include "game/data/tables/LocalDatabase.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {
constexpr int kChecksum = 0;
}

StageInfoData::State& StageInfoData::Shared() {
    return platform::Engine::Require().Single<State>();
}

void StageInfoData::ForceLoadStages(int areaID) {
    State& state = Shared();
    // Cleared first so that each early return below leaves no area selected; otherwise the getters
    // would answer with the previous area's stages.
    state.StageInfos = nullptr;
    std::optional<std::string> text =
        LocalDatabase::GetTable("QuestData/" + std::to_string(areaID) + ".json");
    if (!text || text->empty()) return;
    platform::Result<StageList> stages = platform::FromJsonText<StageList>(*text);
    if (!stages) {
        platform::Log::Error(stages.error());
        return;
    }
    // A std::map keeps its entries in place as others are added, so pointers to other areas' lists
    // stay valid. Reloading this area does invalidate pointers to its old stages.
    StageList& cached = state.StageInfoDataDB[areaID];
    cached = std::move(stages).value();
    state.StageInfoDatasChecksumDB[areaID] = kChecksum;
    state.StageInfos = &cached;
}

void StageInfoData::SelectArea(int areaID) {
    State& state = Shared();
    auto list = state.StageInfoDataDB.find(areaID);
    auto checksum = state.StageInfoDatasChecksumDB.find(areaID);
    if (list != state.StageInfoDataDB.end() && checksum != state.StageInfoDatasChecksumDB.end() &&
        checksum->second == kChecksum) {
        state.StageInfos = &list->second;
        return;
    }
    ForceLoadStages(areaID);
}

const StageInfoData::StageList* StageInfoData::GetStageInfos(int areaId) {
    SelectArea(areaId);
    const StageList* stages = Shared().StageInfos;
    return stages && !stages->empty() ? stages : nullptr;
}

const StageInfoData::StageInfoDataInfo* StageInfoData::GetStageInfo(int areaID, int stageID) {
    SelectArea(areaID);
    const StageList* stages = Shared().StageInfos;
    if (!stages) return nullptr;
    for (const StageInfoDataInfo& stage : *stages)
        if (stage.id == stageID) return &stage;
    return nullptr;
}
