/*
 * Loads the emote list into one table per engine and turns an emote key into its animation name.
 */
#include "game/data/tables/SocialAnimationData.h"

#include "platform/engine/Engine.h"

SocialAnimationData& SocialAnimationData::GetInstance() {
    return platform::Engine::Require().Single<SocialAnimationData>();
}

platform::Status SocialAnimationData::SetSocialAnimationInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

std::string SocialAnimationData::GetConfig(int key) const {
    const SocialAnimationInfo* row = TableRows::FirstOrWarn(
        Table, [key](const SocialAnimationInfo& r) { return r.key == key; },
        "Cannot find socialAnimation: ", key);
    // Returned by value, so the caller's name does not depend on the row after a later load.
    return row ? row->fileName : "";
}
