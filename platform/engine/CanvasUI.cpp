/*
 * Gives an input field its caret child when it is enabled, and hands out the default canvas
 * material and white texture. Both live in one CanvasDefaults per engine, so callers share the
 * same objects and the getters need a current engine.
 */
#include "platform/engine/CanvasUI.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
struct CanvasDefaults {
    MaterialPtr material = Material::Create("Widget/Plain");
    TexturePtr white = [] {
        auto t = std::make_shared<PixelTexture>(4, 4);
        t->name = "White";
        t->Fill({255, 255, 255, 255});
        return t;
    }();
};
}  // namespace

void CanvasRenderer::SetMaterial(MaterialPtr material, TexturePtr texture) {
    material_ = std::move(material);
    texture_ = std::move(texture);
}

void InputField::WhenEnabled() {
    const std::string caretName = Object().Name() + kCaretSuffix;
    // Enabling runs again after each disable; a caret found by name keeps a second one from being
    // added.
    for (auto& child : Object().Children())
        if (child->Name() == caretName) return;
    SceneObject* caret = Object().Manager().CreateObject(caretName, &Object());
    caret->AddComponent<CanvasRenderer>();
}

const MaterialPtr& Canvas::GetDefaultMaterial() {
    return Engine::Require().Single<CanvasDefaults>().material;
}

const TexturePtr& Canvas::WhiteTexture() {
    return Engine::Require().Single<CanvasDefaults>().white;
}

}  // namespace platform
