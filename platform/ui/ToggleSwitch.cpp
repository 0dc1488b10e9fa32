/*
 * Keeps an on/off value and enforces exclusive groups through a list of toggles shared in
 * UISystem. Waking adds a toggle to that list; a click goes through OnClick to Set, which stores
 * the value, releases the rest of the group, updates the sprite and then runs the delegates.
 */
#include "platform/ui/ToggleSwitch.h"

#include "platform/engine/SceneManager.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

namespace {
thread_local ToggleSwitch* current = nullptr;
}

ToggleSwitch* ToggleSwitch::Current() {
    return current;
}

void ToggleSwitch::DeclareOperations(OperationTable& ops) {
    ops.Add("OnClick", &ToggleSwitch::OnClick);
}

void ToggleSwitch::WhenWoken() {
    UISystem::Get().toggles_.push_back(weak_from_this());
    ShowState();
}

ToggleSwitch* ToggleSwitch::GetActiveToggle(int group) {
    UISystem& s = UISystem::Get();
    UISystem::Prune(s.toggles_);
    for (auto& w : s.toggles_)
        if (auto c = w.lock()) {
            auto* t = static_cast<ToggleSwitch*>(c.get());
            if (t->group == group && t->value_ && t->IsActiveAndEnabled()) return t;
        }
    return nullptr;
}

void ToggleSwitch::Set(bool state, bool notify) {
    // Also ends the recursion below, since a toggle that is already off does nothing.
    if (value_ == state) return;
    value_ = state;
    Object().Manager().NoteChange();
    if (state && group != 0) {
        UISystem& s = UISystem::Get();
        UISystem::Prune(s.toggles_);
        // Works on a copy because the delegates run inside the loop and may change the shared
        // list, for instance by calling GetActiveToggle, which prunes it.
        auto others = s.toggles_;
        for (auto& w : others)
            if (auto c = w.lock(); c && c.get() != this) {
                auto* t = static_cast<ToggleSwitch*>(c.get());
                if (t->group == group && t->value_) t->Set(false, notify);
            }
    }
    ShowState();
    if (notify) {
        // Saved and put back so that a delegate that sets another toggle finds Current unchanged
        // afterwards.
        ToggleSwitch* before = current;
        current = this;
        EventAction::Execute(onChange, value_);
        current = before;
    }
}

void ToggleSwitch::ShowState() {
    if (WidgetBase* w = activeSprite.Get()) w->SetAlpha(value_ ? 1.0f : 0.0f);
}

void ToggleSwitch::OnClick() {
    if (!IsActiveAndEnabled()) return;
    if (group != 0 && value_ && !optionCanBeNone) return;
    Set(!value_, true);
}

}  // namespace platform
