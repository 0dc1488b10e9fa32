#pragma once
// A clickable object: its click runs the onClick delegates while the button is enabled. An enabled
// button has its collider on; disabling the button turns the collider off, so touches go through to
// what lies below. The state tints the target widget (and swaps the target sprite when names are set).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/EventAction.h"

namespace platform {

class SceneObject;

class PushButton : public Component {
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    // The object whose widget shows the state; the button's own object when empty.
    Handle<SceneObject> tweenTarget;
    Color hover{0.88f, 0.78f, 0.59f, 1};
    Color pressed{0.72f, 0.64f, 0.47f, 1};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1};
    std::string normalSprite, hoverSprite, pressedSprite, disabledSprite;
    std::vector<EventAction> onClick;
    static constexpr auto CopyMembers() { return CopyRemapped(&PushButton::tweenTarget, &PushButton::onClick); }

    // Enabled as a component and, when it has a collider, with the collider on.
    bool IsEnabled() const;
    void SetIsEnabled(bool enabled);
    State GetState() const { return state_; }
    void SetState(State state);
    // The widget colour of the normal state.
    Color DefaultColor() const;
    void SetDefaultColor(Color c);

    // The button whose click is being handled, or null.
    static PushButton* Current();

    static void DeclareOperations(OperationTable& ops);

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

    void OnPress(bool isPressed);
    void OnClick();

private:
    SceneObject* Target() const;
    void ApplyState();

    State state_ = State::Normal;
    std::optional<Color> defaultColor_;
};

}  // namespace platform
