#pragma once
// A widget showing a whole texture, or the part of it given by the UV rectangle, tinted by its colour. The
// picture is a texture or an off-screen image (a camera's); setting one clears the other.
#include <memory>
#include <string>

#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

class TextureImage : public WidgetBase {
public:
    std::string shaderName;

    const TexturePtr& MainTexture() const { return mainTexture_; }
    void SetMainTexture(TexturePtr texture);
    const RenderTexturePtr& RenderImage() const { return renderImage_; }
    void SetRenderImage(RenderTexturePtr image);
    // In texture fractions: (0, 0, 1, 1) is the whole texture.
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(Rect rect);

    // The texture's size times the UV rectangle's.
    void SnapToPixels() override;

private:
    TexturePtr mainTexture_;
    RenderTexturePtr renderImage_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform
