#pragma once
// The stage reward window the battle shows after an accepted exit report: the stage's star conditions
// with the stars won, the battle time, the experience and gold counting up, a level-up tip, and the loot
// appearing cell by cell. Both buttons work throughout the show.
//
//   arena->RunTask(panel->ShowReward(finish, analytics));
//   panel->ClickConfirm();      // hidden, then finish(window)
#include <functional>
#include <vector>

#include "game/services/ui/BaseScrollView.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class TemplateComponents;
}

// The result view; its list holds the loot cells.
class LootsView : public BaseScrollView {
public:
    std::vector<platform::Handle<platform::SceneObject>> GotStarObject;
    platform::Handle<platform::SceneObject> ConfirmObject;
    platform::Handle<platform::TextLabel> EXP, Gold, TimeLabel;
    platform::Handle<platform::SceneObject> FX;
    platform::Handle<platform::TextLabel> StarConditionLabel1, StarConditionLabel2, StarConditionLabel3;
    static constexpr auto CopyMembers() {
        using V = LootsView;
        return std::tuple_cat(BaseScrollView::CopyMembers(),
                              platform::CopyRemapped(&V::GotStarObject, &V::ConfirmObject, &V::EXP, &V::Gold,
                                                     &V::TimeLabel, &V::FX, &V::StarConditionLabel1,
                                                     &V::StarConditionLabel2, &V::StarConditionLabel3));
    }

    platform::Task Show();

    // "{0:D2}:{1:D2}.{2:D2}": whole minutes, seconds and hundredths of a battle time.
    static std::string TimeText(float seconds);
    // One step of the count-up: 2.5 % of the reward (in single precision, truncated) plus one, added in
    // 64 bits and capped at the reward.
    static int CountStep(int shown, int reward);
};

class StageRewardPanel : public platform::Component {
public:
    using Callback = std::function<void(platform::SceneObject&)>;

    platform::Handle<LootsView> lootsView;
    Callback finishCallback, analyticsCallback;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&StageRewardPanel::lootsView); }

    // Shows the window, keeps both callbacks and runs the view's show to its end.
    platform::Task ShowReward(Callback finish, Callback analytics);
    // The statistics button: analytics with the window, when given.
    void ClickAnalytics();
    // The finish button: hides the window, then finish with the window, when given.
    void ClickConfirm();
    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
