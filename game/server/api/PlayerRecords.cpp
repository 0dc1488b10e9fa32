/*
 * Builds the avatar text from the record itself, with level 0 when `userdata` is absent.
 */
#include "game/server/api/PlayerRecords.h"

#include "game/data/player/AvatarMap.h"

namespace APIData {

std::string UserDataResponse::GetAvatarJson() const {
    return AvatarMap::Build(AvatarMap::SourceOf(*this), userdata ? userdata->level() : 0, false);
}

}  // namespace APIData
