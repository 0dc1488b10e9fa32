/*
 * Keeps sprites in a list searched by name from the front, and hands atlas registration and lookup
 * to the UI system.
 */
#include "platform/ui/ImageAtlas.h"

#include "platform/ui/UISystem.h"

namespace platform {

void ImageAtlas::AddSprite(AtlasImageData sprite) {
    for (auto& s : sprites_)
        if (s.name == sprite.name) {
            s = std::move(sprite);
            return;
        }
    sprites_.push_back(std::move(sprite));
}

// The pointer leads into the vector, so don't hold it across AddSprite, which may reallocate; an
// unknown name gives null.
const AtlasImageData* ImageAtlas::GetSprite(std::string_view spriteName) const {
    for (auto& s : sprites_)
        if (s.name == spriteName) return &s;
    return nullptr;
}

std::vector<std::string> ImageAtlas::GetListOfSprites() const {
    std::vector<std::string> names;
    for (auto& s : sprites_)
        names.push_back(s.name);
    return names;
}

void ImageAtlas::Register(std::shared_ptr<ImageAtlas> atlas) {
    UISystem::Get().RegisterAtlas(std::move(atlas));
}

std::shared_ptr<ImageAtlas> ImageAtlas::Find(const std::string& atlasName) {
    return UISystem::Get().FindAtlas(atlasName);
}

}  // namespace platform
