/*
 * Holds the banner rows, finds one by id and tells whether a row's window is open by the server
 * time that ClientData gives.
 */
#include "game/data/tables/LoadingBannerData.h"

#include "game/data/player/ClientData.h"
#include "platform/engine/Engine.h"

LoadingBannerData& LoadingBannerData::GetInstance() {
    return platform::Engine::Require().Single<LoadingBannerData>();
}

platform::Status LoadingBannerData::SetLoadingBannerDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const LoadingBannerData::LoadingBannerDataInfo* LoadingBannerData::GetLoadingBannerDataInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const LoadingBannerDataInfo& r) { return r.id == id; },
        "Missing Loading Banner Infomation: ", id);
}

bool LoadingBannerData::LoadingBannerDataInfo::IsInTime() const {
    // The window is optional, so it is tested before use; without one the answer is false and the
    // server time is not asked for.
    return time && time->IsInTime(ClientData::instance().serverTime());
}
