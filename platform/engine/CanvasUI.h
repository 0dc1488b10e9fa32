#pragma once
// The engine's own canvas UI, as far as the client touches it: a text input field that makes its text
// cursor as a child object named after the field with " Input Caret" appended, the canvas renderer that
// draws such an object with a material and a texture, and the canvas's default material and plain white
// texture (one of each per engine). Headless: what a renderer would draw with is data that tests read.
//
//   auto* field = CreateObject("Name")->AddComponent<InputField>();        // child "Name Input Caret"
//   caret->GetComponent<CanvasRenderer>()->SetMaterial(Canvas::GetDefaultMaterial(), Canvas::WhiteTexture());
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Texture.h"

namespace platform {

class CanvasRenderer : public Component {
public:
    void SetMaterial(MaterialPtr material, TexturePtr texture);
    const MaterialPtr& GetMaterial() const { return material_; }
    const TexturePtr& GetTexture() const { return texture_; }

private:
    MaterialPtr material_;
    TexturePtr texture_;
};

class InputField : public Component {
public:
    std::string text;
    static constexpr const char* kCaretSuffix = " Input Caret";

protected:
    // The caret is made the first time the field is enabled, as the last child.
    void WhenEnabled() override;
};

class Canvas {
public:
    // The current engine's default canvas material ("Widget/Plain") and 4 x 4 white texture.
    static const MaterialPtr& GetDefaultMaterial();
    static const TexturePtr& WhiteTexture();
};

}  // namespace platform
