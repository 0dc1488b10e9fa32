/*
 * Chooses a design height from the screen's height-to-width ratio and passes it to the root and
 * panel on the same object. ApplyChange also stores the root's handle and the chosen height, which
 * the two getters read, so they follow its last call.
 */
#include "game/services/ui/UIRootMobile.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/UISystem.h"

int UIRootMobile::ActualHeight() const {
    platform::WidgetRoot* root = uiRoot.Get();
    return root ? root->manualHeight : 0;
}

float UIRootMobile::ActualWidth() const {
    return height > 0 ? static_cast<float>(ActualHeight()) * width / height : 0;
}

void UIRootMobile::ApplyChange() {
    const platform::Vector2 screen = platform::UISystem::Get().ScreenSize();
    const float r = screen.y / screen.x;
    float c;
    bool beyond = false;
    // The ratios are tested from tallest down, so fixedTo16_9 wins over fixedTo16_10, and the
    // latter has no effect on a screen of 16:9 or taller.
    if (r >= 16.0f / 9.0f || fixedTo16_9) {
        c = 16.0f / 9.0f;
        height = 1136;
        beyond = r > c;
    } else if (r >= 1.6f || fixedTo16_10) {
        c = 1.6f;
        height = 1024;
    } else if (r >= 1.5f) {
        c = 1.5f;
        height = 960;
    } else {
        c = 4.0f / 3.0f;
        height = 854;
        beyond = r < c;
    }

    auto* root = Object().GetComponent<platform::WidgetRoot>();
    uiRoot = root ? root->HandleOf<platform::WidgetRoot>() : platform::Handle<platform::WidgetRoot>();
    if (!root) return;
    if (root->scalingStyle == platform::UIScaling::ConstrainedOnMobiles) {
        root->manualWidth = static_cast<int>(width);
        root->manualHeight = static_cast<int>(height);
        // When r equals c, both fit flags stay as they were.
        if (r < c) {
            root->fitHeight = true;
            root->fitWidth = false;
        } else if (r > c) {
            // Stretches the height to the screen's shape: 640 by 1100 gives r = 1.71875 against c
            // = 1.6, so 1024 becomes about 1100. Past 16:9 it stays 1136.
            if (!beyond) root->manualHeight = static_cast<int>(height * r / c);
            root->fitHeight = false;
            root->fitWidth = true;
        }
    }
    if (auto* panel = Object().GetComponent<platform::WidgetPanel>())
        panel->SetBaseClipRegion(
            {0, 0, static_cast<float>(root->manualWidth), static_cast<float>(root->manualHeight)});
}
