/*
 * Keeps a list of sprites searched by name, and hands registration and lookup of whole atlases to
 * UISystem.
 */
#include "platform/ui/UIAtlas.h"

#include "platform/ui/UISystem.h"

namespace platform {

// A sprite whose name is already listed replaces the old entry in place, keeping its position.
void UIAtlas::AddSprite(UISpriteData sprite) {
    for (auto& s : sprites_)
        if (s.name == sprite.name) {
            s = std::move(sprite);
            return;
        }
    sprites_.push_back(std::move(sprite));
}

// The pointer leads into the atlas's own list, so do not hold it across an AddSprite.
const UISpriteData* UIAtlas::GetSprite(std::string_view spriteName) const {
    for (auto& s : sprites_)
        if (s.name == spriteName) return &s;
    return nullptr;
}

std::vector<std::string> UIAtlas::GetListOfSprites() const {
    std::vector<std::string> names;
    for (auto& s : sprites_)
        names.push_back(s.name);
    return names;
}

void UIAtlas::Register(std::shared_ptr<UIAtlas> atlas) {
    UISystem::Get().RegisterAtlas(std::move(atlas));
}

std::shared_ptr<UIAtlas> UIAtlas::Find(const std::string& atlasName) {
    return UISystem::Get().FindAtlas(atlasName);
}

}  // namespace platform
