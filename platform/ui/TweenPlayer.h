#pragma once
// Plays the tweeners of one numbered group on a target (and, with includeChildren, below it), when its
// trigger happens or when Play is called.
#include <string>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/EventAction.h"
#include "platform/ui/PropertyTween.h"

namespace platform {

class TweenPlayer : public Component {
public:
    enum class Trigger { OnClick, OnPress, OnRelease, WhenEnabled, Manual };
    enum class IfDisabled { DoNothing, EnableThenPlay };
    enum class DisableWhenFinished { DoNotDisable, DisableAfterForward, DisableAfterReverse };

    // The own object when empty.
    Handle<SceneObject> tweenTarget;
    int tweenGroup = 0;
    Trigger trigger = Trigger::OnClick;
    PropertyTween::Direction playDirection = PropertyTween::Direction::Forward;
    bool resetOnPlay = false;
    bool includeChildren = false;
    IfDisabled ifDisabledOnPlay = IfDisabled::DoNothing;
    DisableWhenFinished disableWhenFinished = DisableWhenFinished::DoNotDisable;
    // When every tweener it started has finished.
    std::vector<EventAction> onFinished;
    Handle<SceneObject> eventReceiver;
    std::string callWhenFinished;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            CopyRemapped(&TweenPlayer::tweenTarget, &TweenPlayer::onFinished, &TweenPlayer::eventReceiver),
            CopyFresh(&TweenPlayer::active_, &TweenPlayer::hooks_));
    }

    // Plays the group: forward (or in reverse) by playDirection, or toggled.
    void Play(bool forward);
    // The tweeners of the group on the target.
    std::vector<PropertyTween*> Tweeners() const;

    static void DeclareOperations(OperationTable& ops);

protected:
    void WhenEnabled() override;

    void OnClick();
    void OnPress(bool pressed);

private:
    void OnOneFinished();

    int active_ = 0;
    // The end reports this player put on its tweeners, taken off when it plays again.
    std::vector<std::pair<Handle<PropertyTween>, int>> hooks_;
    bool lastForward_ = true;
};

}  // namespace platform
