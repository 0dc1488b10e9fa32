#pragma once
// A pooled floating number over a fighter: it counts up from 0 to its value in a quarter second, stays a
// moment, and goes back to its pool 1 s after it started, following the world point it belongs to on the
// battle page.
//
//   number->Init(fighterAim + offset, Camera::Main(), 1234, UIDamageText::White);
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class Camera;
class SceneObject;
class TextLabel;
}  // namespace platform

class UIDamageText : public platform::Component {
public:
    // Healing, damage on the own fighter, shield, damage on others.
    static constexpr platform::Color Green{0.5f, 1, 0.5f, 1};
    static constexpr platform::Color Red{1, 0.5f, 0.5f, 1};
    static constexpr platform::Color Blue{0.5f, 0.5f, 1, 1};
    static constexpr platform::Color White{1, 1, 1, 1};

    platform::Handle<platform::TextLabel> Label;
    int Value = 0;
    float lifeTime = 0.25f;
    float dTime = 0;
    float countdownTime = 0.25f;
    platform::Handle<platform::SceneObject> followObject;
    platform::Handle<platform::Camera> cam;

    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&UIDamageText::Label),
                              platform::CopyFresh(&UIDamageText::followObject, &UIDamageText::cam));
    }

    void Init(platform::Vector3 pos, platform::Camera* camera, int v, platform::Color lcolor);
    void Reset();

protected:
    void WhenWoken() override;
    void WhenEnabled() override;
    void Start() override;
    void AfterUpdate() override;
    void WhenDestroyed() override;

private:
    int shown_ = -1;
};
