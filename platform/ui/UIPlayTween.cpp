/*
 * Starts the tweeners of one group on a target when its trigger fires, and reports once when all
 * of them have finished. Play hooks a one-shot delegate into each tweener and counts them in
 * active_; OnOneFinished counts down and, at zero, runs the handlers, messages the receiver and
 * may deactivate the target.
 */
#include "platform/ui/UIPlayTween.h"

namespace platform {

void UIPlayTween::DeclareOperations(OperationTable& ops) {
    ops.Add("OnClick", &UIPlayTween::OnClick);
    ops.Add("OnPress", &UIPlayTween::OnPress);
}

std::vector<UITweener*> UIPlayTween::Tweeners() const {
    SceneObject* target = tweenTarget.Get() ? tweenTarget.Get() : &Object();
    // Children are searched with inactive ones included, so tweens on hidden objects are found
    // too.
    std::vector<UITweener*> all = includeChildren ? target->GetComponentsInChildren<UITweener>(true)
                                                  : target->GetComponents<UITweener>();
    std::vector<UITweener*> out;
    for (UITweener* t : all)
        if (t->tweenGroup == tweenGroup) out.push_back(t);
    return out;
}

void UIPlayTween::Play(bool forward) {
    SceneObject* target = tweenTarget.Get() ? tweenTarget.Get() : &Object();
    if (!target->ActiveInHierarchy()) {
        if (ifDisabledOnPlay != IfDisabled::EnableThenPlay) return;
        // Every ancestor is activated as well, because the target stays inactive in the hierarchy
        // while one of them is off.
        for (SceneObject* o = target; o; o = o->Parent())
            o->SetActive(true);
    }
    int dir = static_cast<int>(playDirection);
    // A negative direction inverts the request: dir -1 with forward true plays in reverse, and
    // with forward false plays forward. Zero means toggling each tweener below.
    bool playForward = dir == 0 ? forward : (dir > 0) == forward;
    lastForward_ = playForward;
    active_ = 0;
    // Hooks from an earlier Play are withdrawn first, or their finishes would be counted against
    // the new run.
    for (auto& [tweener, id] : hooks_)
        if (UITweener* t = tweener.Get()) t->RemoveOnFinished(id);
    hooks_.clear();
    // A tweener may outlive this component, so the hook holds a weak reference and checks it
    // before calling back.
    std::weak_ptr<Component> self = weak_from_this();
    for (UITweener* t : Tweeners()) {
        if (dir == 0) {
            t->Toggle();
        } else {
            if (resetOnPlay) {
                t->Play(playForward);
                t->ResetToBeginning();
            }
            t->Play(playForward);
        }
        ++active_;
        auto report = [self] {
            if (auto c = self.lock(); c && !c->IsDestroyed())
                static_cast<UIPlayTween*>(c.get())->OnOneFinished();
        };
        int id = UIEventDelegate::Add(t->onFinished, UIEventDelegate(std::function<void()>(report)), true);
        hooks_.push_back({t->HandleOf<UITweener>(), id});
    }
}

void UIPlayTween::OnOneFinished() {
    // With three tweeners the count goes 3, 2, 1, 0 and the last finish does the reporting. If
    // Play found no tweener, nothing is hooked and no finish is reported.
    if (--active_ > 0) return;
    active_ = 0;
    UIEventDelegate::Execute(onFinished);
    if (SceneObject* r = eventReceiver.Get(); r && !callWhenFinished.empty())
        r->SendMessage(callWhenFinished);
    // Deactivation comes last, after the handlers and the receiver have been told.
    SceneObject* target = tweenTarget.Get() ? tweenTarget.Get() : &Object();
    if ((disableWhenFinished == DisableWhenFinished::DisableAfterForward && lastForward_) ||
        (disableWhenFinished == DisableWhenFinished::DisableAfterReverse && !lastForward_))
        target->SetActive(false);
}

void UIPlayTween::OnEnable() {
    if (trigger == Trigger::OnEnable) Play(true);
}

void UIPlayTween::OnClick() {
    if (IsActiveAndEnabled() && trigger == Trigger::OnClick) Play(true);
}

void UIPlayTween::OnPress(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (trigger == Trigger::OnPress && pressed) Play(true);
    // Letting go also plays forward; the OnRelease trigger changes the moment, not the direction.
    if (trigger == Trigger::OnRelease && !pressed) Play(true);
}

}  // namespace platform
