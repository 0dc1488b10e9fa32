/*
 * Finds sprites by a linear scan and checks an atlas after reading, stopping at the first bad
 * sprite.
 */
#include "platform/engine/SpriteAtlasData.h"

#include <set>

namespace platform {

// The result points into the sprites vector, so growing or clearing that vector leaves it
// dangling.
const SpriteData* SpriteAtlasData::GetSprite(std::string_view spriteName) const {
    for (auto& s : sprites)
        if (s.name == spriteName) return &s;
    return nullptr;
}

std::vector<std::string> SpriteAtlasData::SpriteNames() const {
    std::vector<std::string> names;
    names.reserve(sprites.size());
    for (auto& s : sprites)
        names.push_back(s.name);
    return names;
}

Status SpriteAtlasData::AfterJsonRead(SpriteAtlasData& atlas, const Json&) {
    std::set<std::string> seen;
    for (auto& s : atlas.sprites) {
        if (s.name.empty()) return Status::Failure("a sprite needs a name");
        // The second member of insert's result is false when the name was already there.
        if (!seen.insert(s.name).second) return Status::Failure("sprite \"" + s.name + "\" appears twice");
        if (s.x < 0 || s.y < 0 || s.width < 0 || s.height < 0)
            return Status::Failure("sprite \"" + s.name + "\" has a negative position or size");
    }
    return Success();
}

}  // namespace platform
