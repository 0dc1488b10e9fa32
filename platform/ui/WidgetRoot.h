#pragma once
// The top of a UI tree. Its scaling decides how many virtual pixels the screen is high: with the root at
// scale one, a virtual pixel is one world unit, and the UI camera maps screen pixels onto them.
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class SceneObject;

enum class UIScaling {
    Flexible,              // one virtual pixel per screen pixel (within the height limits)
    Constrained,           // a fixed design size, fitted to the screen by width, height or both
    ConstrainedOnMobiles,  // constrained on phones; this client always counts as one
};

class WidgetRoot : public Component {
public:
    UIScaling scalingStyle = UIScaling::Constrained;
    int manualWidth = 1280;
    int manualHeight = 720;
    int minimumHeight = 320;
    int maximumHeight = 1536;
    bool fitWidth = false;
    bool fitHeight = true;

    // The screen's height in virtual pixels.
    int ActiveHeight() const;
    // The screen in virtual pixels.
    Vector2 ActiveSize() const;
    // Virtual pixels per screen pixel.
    float PixelSizeAdjustment() const;

    // A root object with a WidgetRoot and a WidgetPanel, and a child "Camera" with a WidgetCamera.
    static SceneObject* Create(const std::string& name = "UI Root", SceneObject* parent = nullptr);
    // The root on the object or above it.
    static WidgetRoot* Find(const SceneObject& object);
};

}  // namespace platform
