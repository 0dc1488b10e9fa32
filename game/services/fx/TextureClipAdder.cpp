/*
 * Hooks a panel's geometry update and, on each one, gives the panel's widgets a render callback
 * that puts the clip mask into the material. The callbacks hold handles instead of pointers, so
 * they do nothing once the adder is gone.
 */
#include "game/services/fx/TextureClipAdder.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetBase.h"

void TextureClipAdder::Start() {
    auto* panel = Object().GetComponent<platform::WidgetPanel>();
    if (!panel) {
        Object().SetActive(false);
        return;
    }
    targetPanel = panel->HandleOf<platform::WidgetPanel>();
    platform::Handle<TextureClipAdder> self = HandleOf<TextureClipAdder>();
    // Told after whoever listened before.
    panel->onGeometryUpdated = [self, before = std::move(panel->onGeometryUpdated)] {
        if (before) before();
        if (TextureClipAdder* adder = self.Get()) adder->OnGeometryUpdated();
    };
    // Comes after the hook is installed, so that this rebuild can already reach it.
    panel->RebuildAllDrawCalls();
}

void TextureClipAdder::OnGeometryUpdated() {
    platform::WidgetPanel* panel = targetPanel.Get();
    if (!panel) return;
    platform::Handle<TextureClipAdder> self = HandleOf<TextureClipAdder>();
    for (platform::WidgetBase* widget : panel->Widgets())
        widget->onRender = [self](platform::Material& material) {
            if (TextureClipAdder* adder = self.Get()) material.SetTexture("_SubClipTex", adder->clipMask);
        };
}
