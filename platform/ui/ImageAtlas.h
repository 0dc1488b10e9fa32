#pragma once
// A texture holding many small pictures ("sprites"), each a named rectangle of it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Texture.h"

namespace platform {

struct AtlasImageData {
    std::string name;
    // Rectangle in the texture, in pixels from its top-left corner.
    int x = 0, y = 0, width = 0, height = 0;
    // Fixed edges of a sliced sprite.
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    // Transparent space trimmed off around the picture; part of its natural size.
    int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
};

class ImageAtlas {
public:
    std::string name;
    TexturePtr texture;

    const std::vector<AtlasImageData>& Sprites() const { return sprites_; }
    // A sprite of the same name is replaced.
    void AddSprite(AtlasImageData sprite);
    const AtlasImageData* GetSprite(std::string_view spriteName) const;
    std::vector<std::string> GetListOfSprites() const;

    // The current engine's atlases by name (see UISystem).
    static void Register(std::shared_ptr<ImageAtlas> atlas);
    static std::shared_ptr<ImageAtlas> Find(const std::string& atlasName);

private:
    std::vector<AtlasImageData> sprites_;
};

using ImageAtlasPtr = std::shared_ptr<ImageAtlas>;

}  // namespace platform
