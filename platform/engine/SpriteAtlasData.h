#pragma once
// A sprite atlas as asset packs describe it: one texture and named rectangles on it. The UI toolkit's atlas
// is made from this.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/engine/Texture.h"

namespace platform {

struct SpriteData {
    std::string name;
    // Pixels on the atlas texture, from its top-left corner.
    int x = 0, y = 0, width = 0, height = 0;
    // Nine-slice borders and the transparent padding trimmed off around the sprite, in pixels.
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;

    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("name", &SpriteData::name), JsonField("x", &SpriteData::x),
                               JsonField("y", &SpriteData::y), JsonField("width", &SpriteData::width),
                               JsonField("height", &SpriteData::height),
                               JsonField("borderLeft", &SpriteData::borderLeft),
                               JsonField("borderRight", &SpriteData::borderRight),
                               JsonField("borderTop", &SpriteData::borderTop),
                               JsonField("borderBottom", &SpriteData::borderBottom),
                               JsonField("paddingLeft", &SpriteData::paddingLeft),
                               JsonField("paddingRight", &SpriteData::paddingRight),
                               JsonField("paddingTop", &SpriteData::paddingTop),
                               JsonField("paddingBottom", &SpriteData::paddingBottom));
    }
};

struct SpriteAtlasData {
    std::string name;
    // The name of the texture asset (in the same pack or one of its dependencies).
    std::string textureName;
    std::vector<SpriteData> sprites;
    // Filled in when the atlas is loaded from a pack; null when the texture could not be found.
    TexturePtr texture;

    // Null when there is no sprite of that name.
    const SpriteData* GetSprite(std::string_view spriteName) const;
    std::vector<std::string> SpriteNames() const;

    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("name", &SpriteAtlasData::name),
                               JsonField("texture", &SpriteAtlasData::textureName),
                               JsonField("sprites", &SpriteAtlasData::sprites));
    }
    // Refuses sprites without a name, with duplicate names or negative sizes.
    static Status AfterJsonRead(SpriteAtlasData& atlas, const Json& j);
};

using SpriteAtlasDataPtr = std::shared_ptr<SpriteAtlasData>;

}  // namespace platform
