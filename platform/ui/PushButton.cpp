/*
 * Turns presses and clicks, which arrive as named operations, into a visual state and a run of the
 * onClick delegates. State changes go through SetState, which remembers the normal colour before
 * ApplyState writes colour and sprite to the target. Whether input counts is decided by IsEnabled,
 * from the component's own flag and its collider's.
 */
#include "platform/ui/PushButton.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/AtlasImage.h"

namespace platform {

namespace {
// Doubles as a lock: while it is set, OnClick on this thread returns early, for other buttons too.
thread_local PushButton* current = nullptr;
}

PushButton* PushButton::Current() {
    return current;
}

void PushButton::DeclareOperations(OperationTable& ops) {
    ops.Add("OnPress", &PushButton::OnPress);
    ops.Add("OnClick", &PushButton::OnClick);
}

bool PushButton::IsEnabled() const {
    if (!Enabled()) return false;
    auto* c = Object().GetComponent<UICollider>();
    return !c || c->Enabled();
}

void PushButton::SetIsEnabled(bool enabled) {
    // With a collider present, the component's own flag is left as it is and the collider alone
    // carries the change.
    if (auto* c = Object().GetComponent<UICollider>())
        c->SetEnabled(enabled);
    else
        SetEnabled(enabled);
    SetState(enabled ? State::Normal : State::Disabled);
}

SceneObject* PushButton::Target() const {
    SceneObject* t = tweenTarget.Get();
    return t ? t : &Object();
}

Color PushButton::DefaultColor() const {
    if (defaultColor_) return *defaultColor_;
    auto* w = Target()->GetComponent<WidgetBase>();
    return w ? w->GetColor() : Color::White();
}

void PushButton::SetDefaultColor(Color c) {
    defaultColor_ = c;
    ApplyState();
}

void PushButton::SetState(State state) {
    // Must come before ApplyState: once the widget is tinted, reading its colour would take the
    // tint for the normal colour.
    if (!defaultColor_) defaultColor_ = DefaultColor();
    state_ = state;
    ApplyState();
}

void PushButton::ApplyState() {
    SceneObject* target = Target();
    if (auto* w = target->GetComponent<WidgetBase>()) {
        Color c = DefaultColor();
        if (state_ == State::Hover) c = hover;
        if (state_ == State::Pressed) c = pressed;
        if (state_ == State::Disabled) c = disabledColor;
        w->SetColor(c);
    }
    if (auto* s = target->GetComponent<AtlasImage>()) {
        // A state without a sprite name falls back to the normal sprite; if that is empty too, the
        // current sprite stays.
        const std::string* name = &normalSprite;
        if (state_ == State::Hover && !hoverSprite.empty()) name = &hoverSprite;
        if (state_ == State::Pressed && !pressedSprite.empty()) name = &pressedSprite;
        if (state_ == State::Disabled && !disabledSprite.empty()) name = &disabledSprite;
        if (!name->empty()) s->SetSpriteName(*name);
    }
}

void PushButton::WhenEnabled() {
    // A press or hover left over from before cannot be relied on to get its release, so it is
    // dropped.
    if (state_ == State::Pressed || state_ == State::Hover)
        SetState(IsEnabled() ? State::Normal : State::Disabled);
}

void PushButton::WhenDisabled() {
    if (state_ == State::Pressed) SetState(State::Normal);
}

void PushButton::OnPress(bool isPressed) {
    if (!IsEnabled()) return;
    SetState(isPressed ? State::Pressed : State::Normal);
}

void PushButton::OnClick() {
    if (current || !IsEnabled()) return;
    current = this;
    EventAction::Execute(onClick);
    current = nullptr;
}

}  // namespace platform
