#pragma once
// Moves a scroll view's content (its panel and clip offset together) towards a local position with a
// spring, then calls onFinished.
#include <functional>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class SceneObject;

class ListSpring : public Component {
public:
    Vector3 target;
    float strength = 10;
    std::function<void()> onFinished;

    // The object's spring (added when missing) set moving towards `position`, without a finish callback.
    static ListSpring* Begin(SceneObject& object, Vector3 position, float strength);

protected:
    void Update() override;
};

}  // namespace platform
