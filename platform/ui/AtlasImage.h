#pragma once
// A picture from an atlas, by sprite name.
#include <string>

#include "platform/ui/ImageAtlas.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

enum class AtlasImageType { Simple, Sliced, Tiled, Filled, Advanced };
enum class UIFillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class AtlasImage : public WidgetBase {
public:
    AtlasImageType type = AtlasImageType::Simple;
    UIFillDirection fillDirection = UIFillDirection::Radial360;
    bool invert = false;

    const ImageAtlasPtr& Atlas() const { return atlas_; }
    void SetAtlas(ImageAtlasPtr atlas);
    // An atlas of the current engine by name (see ImageAtlas::Register); false, and no atlas, when none
    // has that name.
    bool SetAtlas(const std::string& atlasName);
    const std::string& SpriteName() const { return spriteName_; }
    void SetSpriteName(std::string name);
    // The sprite's entry in the atlas, or null.
    const AtlasImageData* GetSprite() const;
    bool IsValid() const { return GetSprite() != nullptr; }
    // 0..1, for filled sprites.
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    // The sprite's natural size: its rectangle plus padding.
    void SnapToPixels() override;

private:
    ImageAtlasPtr atlas_;
    std::string spriteName_;
    float fillAmount_ = 1;
};

}  // namespace platform
