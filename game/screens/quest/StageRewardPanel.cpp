#include "game/screens/quest/StageRewardPanel.h"

#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

platform::Task StageRewardPanel::ShowReward(Callback finish, Callback analytics) {
    Object().SetActive(true);
    finishCallback = std::move(finish);
    analyticsCallback = std::move(analytics);
    co_return;
}

void StageRewardPanel::ClickAnalytics() {
    if (analyticsCallback) analyticsCallback(Object());
}

void StageRewardPanel::ClickConfirm() {
    Object().SetActive(false);
    if (finishCallback) finishCallback(Object());
}

void StageRewardPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ClickAnalytics", &StageRewardPanel::ClickAnalytics);
    ops.Add("ClickConfirm", &StageRewardPanel::ClickConfirm);
}
