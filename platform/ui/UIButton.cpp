/*
 * Turns presses and clicks into a visual state and a run of the onClick delegates. Input arrives
 * through the operations declared by name; a press goes through SetState, which records the state
 * and lets ApplyState paint it on the target's widget and sprite. The target is tweenTarget when
 * it resolves, otherwise the button's own object.
 */
#include "platform/ui/UIButton.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/UISprite.h"

namespace platform {

namespace {
// The button whose onClick is running on this thread; it also serves as the guard against nested
// clicks.
thread_local UIButton* current = nullptr;
}

UIButton* UIButton::Current() {
    return current;
}

void UIButton::DeclareOperations(OperationTable& ops) {
    ops.Add("OnPress", &UIButton::OnPress);
    ops.Add("OnClick", &UIButton::OnClick);
}

bool UIButton::IsEnabled() const {
    if (!Enabled()) return false;
    auto* c = Object().GetComponent<UICollider>();
    return !c || c->Enabled();
}

// With a collider present the collider is switched and the component's own flag is left alone;
// IsEnabled needs both to be on.
void UIButton::SetIsEnabled(bool enabled) {
    if (auto* c = Object().GetComponent<UICollider>())
        c->SetEnabled(enabled);
    else
        SetEnabled(enabled);
    SetState(enabled ? State::Normal : State::Disabled);
}

SceneObject* UIButton::Target() const {
    SceneObject* t = tweenTarget.Get();
    return t ? t : &Object();
}

Color UIButton::DefaultColor() const {
    if (defaultColor_) return *defaultColor_;
    auto* w = Target()->GetComponent<UIWidget>();
    return w ? w->GetColor() : Color::White();
}

void UIButton::SetDefaultColor(Color c) {
    defaultColor_ = c;
    ApplyState();
}

void UIButton::SetState(State state) {
    // The widget's colour must be captured before the first tint, or a hover or pressed colour
    // would later be taken for the normal one.
    if (!defaultColor_) defaultColor_ = DefaultColor();
    state_ = state;
    ApplyState();
}

void UIButton::ApplyState() {
    SceneObject* target = Target();
    if (auto* w = target->GetComponent<UIWidget>()) {
        Color c = DefaultColor();
        if (state_ == State::Hover) c = hover;
        if (state_ == State::Pressed) c = pressed;
        if (state_ == State::Disabled) c = disabledColor;
        w->SetColor(c);
    }
    if (auto* s = target->GetComponent<UISprite>()) {
        // A state without a sprite of its own falls back to normalSprite; if that is empty too,
        // the sprite is left as it is.
        const std::string* name = &normalSprite;
        if (state_ == State::Hover && !hoverSprite.empty()) name = &hoverSprite;
        if (state_ == State::Pressed && !pressedSprite.empty()) name = &pressedSprite;
        if (state_ == State::Disabled && !disabledSprite.empty()) name = &disabledSprite;
        if (!name->empty()) s->SetSpriteName(*name);
    }
}

void UIButton::OnEnable() {
    if (state_ == State::Pressed || state_ == State::Hover)
        SetState(IsEnabled() ? State::Normal : State::Disabled);
}

void UIButton::OnDisable() {
    if (state_ == State::Pressed) SetState(State::Normal);
}

void UIButton::OnPress(bool isPressed) {
    if (!IsEnabled()) return;
    SetState(isPressed ? State::Pressed : State::Normal);
}

void UIButton::OnClick() {
    // A click raised while another button's handlers run on the same thread is dropped.
    if (current || !IsEnabled()) return;
    current = this;
    UIEventDelegate::Execute(onClick);
    current = nullptr;
}

}  // namespace platform
