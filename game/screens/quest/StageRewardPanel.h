#pragma once
// The stage reward window the battle shows after an accepted exit report. So far the task that shows it
// with its two callbacks and the two buttons; the counted experience, gold, loot cells and stars come with
// the reward screen.
//
//   arena->StartCoroutine(panel->ShowReward(finish, analytics));
//   panel->ClickConfirm();      // hidden, then finish(window)
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"

class StageRewardPanel : public platform::Component {
public:
    using Callback = std::function<void(platform::SceneObject&)>;

    Callback finishCallback, analyticsCallback;

    // Shows the window and keeps both callbacks.
    platform::Task ShowReward(Callback finish, Callback analytics);
    // The statistics button: analytics with the window, when given.
    void ClickAnalytics();
    // The finish button: hides the window, then finish with the window, when given.
    void ClickConfirm();
    static void DeclareOperations(platform::OperationTable& ops);
};
