#pragma once
// Brings a scrolled list to rest with one entry on a fixed world point (panelCenter) rather than the
// view's middle; it centres once by itself when it starts, and again whenever a scene event calls
// Recenter or CenterOn (see CenterOnChildBase.h).
//
//   auto* focus = container->AddComponent<UIFocusOnChild>();
//   focus->panelCenter = {0, 120, 0};
//   focus->onCenter = [](platform::SceneObject* entry) { ... };
#include "game/services/ui/CenterOnChildBase.h"

class UIFocusOnChild : public CenterOnChildBase {
public:
    // The world point onto which Recenter brings the chosen entry.
    platform::Vector3 panelCenter;

protected:
    void Start() override { Recenter(); }
    platform::Vector3 RecenterPoint() const override { return panelCenter; }
    std::string_view ClassName() const override { return "UIFocusOnChild"; }
};
