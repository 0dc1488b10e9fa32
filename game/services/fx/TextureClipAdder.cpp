#include "game/services/fx/TextureClipAdder.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

void TextureClipAdder::Start() {
    auto* panel = Object().GetComponent<platform::UIPanel>();
    if (!panel) {
        Object().SetActive(false);
        return;
    }
    targetPanel = panel->HandleOf<platform::UIPanel>();
    platform::Handle<TextureClipAdder> self = HandleOf<TextureClipAdder>();
    // Told after whoever listened before.
    panel->onGeometryUpdated = [self, before = std::move(panel->onGeometryUpdated)] {
        if (before) before();
        if (TextureClipAdder* adder = self.Get()) adder->OnGeometryUpdated();
    };
    panel->RebuildAllDrawCalls();
}

void TextureClipAdder::OnGeometryUpdated() {
    platform::UIPanel* panel = targetPanel.Get();
    if (!panel) return;
    platform::Handle<TextureClipAdder> self = HandleOf<TextureClipAdder>();
    for (platform::UIWidget* widget : panel->Widgets())
        widget->onRender = [self](platform::Material& material) {
            if (TextureClipAdder* adder = self.Get()) material.SetTexture("_SubClipTex", adder->clipMask);
        };
}
