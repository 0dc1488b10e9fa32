#pragma once
// Test helpers for the UI tests (which link the UI layer): a UI root whose virtual pixels are screen
// pixels (720 x 1280, world (0, 0) at the screen's centre) and small builders of panels, labels, sprites
// and buttons.
#include <string>

#include "platform/engine/SceneManager.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/UISystem.h"

namespace platform::testing {

struct UITestScreen {
    SceneObject* root = nullptr;

    UITestScreen() {
        UISystem::Get().SetScreenSize({720, 1280});
        root = WidgetRoot::Create("UI Root");
        auto* r = root->GetComponent<WidgetRoot>();
        r->manualWidth = 720;
        r->manualHeight = 1280;
    }

    // Screen pixels of a world point.
    static Vector2 Screen(Vector2 world) { return {world.x + 360, world.y + 640}; }

    static SceneObject* Panel(SceneObject* parent, const std::string& name, int depth) {
        SceneObject* o = Scenes().CreateObject(name, parent);
        o->AddComponent<WidgetPanel>()->SetDepth(depth);
        return o;
    }

    static TextLabel* Label(SceneObject* parent, const std::string& name, const std::string& text,
                          int depth = 1) {
        SceneObject* o = Scenes().CreateObject(name, parent);
        auto* l = o->AddComponent<TextLabel>();
        l->SetText(text);
        l->SetDepth(depth);
        return l;
    }

    static AtlasImage* Sprite(SceneObject* parent, const std::string& name, int depth, Vector2 size,
                            Vector2 position = {}) {
        SceneObject* o = Scenes().CreateObject(name, parent);
        o->GetTransform().SetLocalPosition(position);
        auto* s = o->AddComponent<AtlasImage>();
        s->SetDepth(depth);
        s->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
        return s;
    }

    // A sprite with a collider and a button, and a caption label above it.
    static PushButton* Button(SceneObject* parent, const std::string& name, const std::string& caption,
                            int depth, Vector2 position = {}, Vector2 size = {200, 80}) {
        AtlasImage* bg = Sprite(parent, name, depth, size, position);
        bg->Object().AddComponent<UICollider>();
        auto* b = bg->Object().AddComponent<PushButton>();
        if (!caption.empty()) Label(&bg->Object(), "Label", caption, depth + 1);
        return b;
    }
};

}  // namespace platform::testing
