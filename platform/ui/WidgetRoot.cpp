/*
 * Turns the screen size and the root's scaling fields into a virtual height, from which the
 * virtual width and the pixel ratio follow. Nothing is cached, so a changed screen or field shows
 * in the next call.
 */
#include "platform/ui/WidgetRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/UISystem.h"

namespace platform {

int WidgetRoot::ActiveHeight() const {
    Vector2 screen = UISystem::Get().ScreenSize();
    if (scalingStyle == UIScaling::Flexible) {
        int h = static_cast<int>(std::lround(screen.y));
        // The upper bound is raised to the minimum, so the minimum wins when the limits are
        // crossed.
        return std::clamp(h, std::max(1, minimumHeight), std::max(minimumHeight, maximumHeight));
    }
    float aspect = screen.x / screen.y;
    float designAspect = static_cast<float>(manualWidth) / static_cast<float>(std::max(1, manualHeight));
    int byWidth = static_cast<int>(std::lround(static_cast<float>(manualWidth) / aspect));
    // With both fits, a screen narrower than the design goes by width, keeping the design's full
    // width in view: 640 at aspect 0.5 gives 1280.
    if (fitWidth && fitHeight) return aspect < designAspect ? byWidth : std::max(1, manualHeight);
    if (fitWidth) return std::max(1, byWidth);
    return std::max(1, manualHeight);
}

Vector2 WidgetRoot::ActiveSize() const {
    Vector2 screen = UISystem::Get().ScreenSize();
    float h = static_cast<float>(ActiveHeight());
    return {h * screen.x / screen.y, h};
}

float WidgetRoot::PixelSizeAdjustment() const {
    return static_cast<float>(ActiveHeight()) / UISystem::Get().ScreenSize().y;
}

SceneObject* WidgetRoot::Create(const std::string& name, SceneObject* parent) {
    SceneManager& scenes = Scenes();
    // Stays open until the return, so it spans the root's components and the camera child.
    SceneManager::WakeBatch batch(scenes);
    SceneObject* root = scenes.CreateObject(name, parent);
    root->AddComponent<WidgetRoot>();
    root->AddComponent<WidgetPanel>();
    SceneObject* camera = scenes.CreateObject("Camera", root);
    camera->AddComponent<WidgetCamera>();
    return root;
}

WidgetRoot* WidgetRoot::Find(const SceneObject& object) {
    return object.GetComponentInParent<WidgetRoot>();
}

}  // namespace platform
