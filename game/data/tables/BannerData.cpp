/*
 * Keeps the banner rows, replaced whole from JSON and found by id, and lets a row tell by the
 * server time whether it is on show.
 */
#include "game/data/tables/BannerData.h"

#include "game/data/player/ClientData.h"
#include "platform/engine/Engine.h"

BannerData& BannerData::GetInstance() {
    return platform::Engine::Require().Single<BannerData>();
}

platform::Status BannerData::SetBannerDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const BannerData::BannerDataInfo* BannerData::GetBannerDataInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const BannerDataInfo& r) { return r.id == id; }, "Missing Banner Infomation: ", id);
}

bool BannerData::BannerDataInfo::IsInTime() const {
    // A row without a window is never in time.
    return time && time->IsInTime(ClientData::instance().serverTime());
}
