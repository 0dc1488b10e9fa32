#pragma once
// A widget showing a whole texture, or the part of it given by the UV rectangle, tinted by its colour.
#include <string>

#include "platform/engine/Texture.h"
#include "platform/ui/UIWidget.h"

namespace platform {

class UITexture : public UIWidget {
public:
    std::string shaderName;

    const TexturePtr& MainTexture() const { return mainTexture_; }
    void SetMainTexture(TexturePtr texture);
    // In texture fractions: (0, 0, 1, 1) is the whole texture.
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(Rect rect);

    // The texture's size times the UV rectangle's.
    void MakePixelPerfect() override;

private:
    TexturePtr mainTexture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform
