/*
 * Starts a group of tweeners and counts their end reports to learn when the whole group is done.
 * Triggers lead to Play, which hooks a report onto the tweeners it starts and keeps the hook ids
 * in hooks_. The reports arrive in OnOneFinished, which counts active_ down and, at the last one,
 * runs the delegates, makes the named call and may switch the target off.
 */
#include "platform/ui/TweenPlayer.h"

namespace platform {

void TweenPlayer::DeclareOperations(OperationTable& ops) {
    ops.Add("OnClick", &TweenPlayer::OnClick);
    ops.Add("OnPress", &TweenPlayer::OnPress);
}

std::vector<PropertyTween*> TweenPlayer::Tweeners() const {
    SceneObject* target = tweenTarget.Get() ? tweenTarget.Get() : &Object();
    std::vector<PropertyTween*> all = includeChildren ? target->GetComponentsInChildren<PropertyTween>(true)
                                                  : target->GetComponents<PropertyTween>();
    std::vector<PropertyTween*> out;
    for (PropertyTween* t : all)
        if (t->tweenGroup == tweenGroup) out.push_back(t);
    return out;
}

void TweenPlayer::Play(bool forward) {
    SceneObject* target = tweenTarget.Get() ? tweenTarget.Get() : &Object();
    if (!target->ActiveInHierarchy()) {
        if (ifDisabledOnPlay != IfDisabled::EnableThenPlay) return;
        // Parents are switched on too, because an inactive one would keep the target inactive in
        // the hierarchy.
        for (SceneObject* o = target; o; o = o->Parent())
            o->SetActive(true);
    }
    int dir = static_cast<int>(playDirection);
    // The two directions combine like signs: a reverse playDirection with forward false plays
    // forward. Direction 0 toggles the tweeners instead.
    bool playForward = dir == 0 ? forward : (dir > 0) == forward;
    lastForward_ = playForward;
    active_ = 0;
    // Reports left from an earlier play would count down the new active_ and end it too soon.
    for (auto& [tweener, id] : hooks_)
        if (PropertyTween* t = tweener.Get()) t->RemoveOnFinished(id);
    hooks_.clear();
    std::weak_ptr<Component> self = weak_from_this();
    for (PropertyTween* t : Tweeners()) {
        if (dir == 0) {
            t->Toggle();
        } else {
            if (resetOnPlay) {
                t->Play(playForward);
                t->ReturnToStart();
            }
            t->Play(playForward);
        }
        ++active_;
        // Tweeners may outlive this player, so the report holds it weakly and also skips one that
        // is destroyed but still referenced.
        auto report = [self] {
            if (auto c = self.lock(); c && !c->IsDestroyed())
                static_cast<TweenPlayer*>(c.get())->OnOneFinished();
        };
        int id = EventAction::Add(t->onFinished, EventAction(std::function<void()>(report)), true);
        hooks_.push_back({t->HandleOf<PropertyTween>(), id});
    }
}

void TweenPlayer::OnOneFinished() {
    // With three tweeners the count goes 2, 1, 0, and the third report alone gets past this line.
    if (--active_ > 0) return;
    active_ = 0;
    EventAction::Execute(onFinished);
    if (SceneObject* r = eventReceiver.Get(); r && !callWhenFinished.empty())
        r->CallNamed(callWhenFinished);
    SceneObject* target = tweenTarget.Get() ? tweenTarget.Get() : &Object();
    if ((disableWhenFinished == DisableWhenFinished::DisableAfterForward && lastForward_) ||
        (disableWhenFinished == DisableWhenFinished::DisableAfterReverse && !lastForward_))
        target->SetActive(false);
}

void TweenPlayer::WhenEnabled() {
    if (trigger == Trigger::WhenEnabled) Play(true);
}

void TweenPlayer::OnClick() {
    if (IsActiveAndEnabled() && trigger == Trigger::OnClick) Play(true);
}

void TweenPlayer::OnPress(bool pressed) {
    // Press and release come through the same call, told apart by the flag.
    if (!IsActiveAndEnabled()) return;
    if (trigger == Trigger::OnPress && pressed) Play(true);
    if (trigger == Trigger::OnRelease && !pressed) Play(true);
}

}  // namespace platform
