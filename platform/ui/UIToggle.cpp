/*
 * Holds an on/off state, where switching one toggle on switches off the others of its nonzero
 * group. Toggles find each other through a list in the UI system that they join on Awake. A change
 * goes through Set, which settles the group first, then shows the state and runs the delegates.
 */
#include "platform/ui/UIToggle.h"

#include "platform/engine/SceneManager.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UIWidget.h"

namespace platform {

namespace {
thread_local UIToggle* current = nullptr;
}

UIToggle* UIToggle::Current() {
    return current;
}

void UIToggle::DeclareOperations(OperationTable& ops) {
    ops.Add("OnClick", &UIToggle::OnClick);
}

void UIToggle::Awake() {
    UISystem::Get().toggles_.push_back(weak_from_this());
    ShowState();
}

UIToggle* UIToggle::GetActiveToggle(int group) {
    UISystem& s = UISystem::Get();
    UISystem::Prune(s.toggles_);
    for (auto& w : s.toggles_)
        if (auto c = w.lock()) {
            auto* t = static_cast<UIToggle*>(c.get());
            if (t->group == group && t->value_ && t->IsActiveAndEnabled()) return t;
        }
    return nullptr;
}

void UIToggle::Set(bool state, bool notify) {
    if (value_ == state) return;
    value_ = state;
    Object().Manager().NoteChange();
    if (state && group != 0) {
        UISystem& s = UISystem::Get();
        UISystem::Prune(s.toggles_);
        // Walks a copy, because delegates run by the nested Set may change the shared list.
        auto others = s.toggles_;
        for (auto& w : others)
            if (auto c = w.lock(); c && c.get() != this) {
                auto* t = static_cast<UIToggle*>(c.get());
                if (t->group == group && t->value_) t->Set(false, notify);
            }
    }
    ShowState();
    if (notify) {
        // Saved and restored so that a toggle set from inside a delegate leaves the outer one
        // current again.
        UIToggle* before = current;
        current = this;
        UIEventDelegate::Execute(onChange, value_);
        current = before;
    }
}

void UIToggle::ShowState() {
    if (UIWidget* w = activeSprite.Get()) w->SetAlpha(value_ ? 1.0f : 0.0f);
}

void UIToggle::OnClick() {
    if (!IsActiveAndEnabled()) return;
    // Only a click is held to this rule; Set can still leave a group with none on.
    if (group != 0 && value_ && !optionCanBeNone) return;
    Set(!value_, true);
}

}  // namespace platform
