/*
 * Animates the change of rank points after a match, from the state in ClientData's userdata to the
 * one in exitPVPResult. Open calls Setup to take both snapshots and starts Play after a short
 * delay; CheckPlay then works as a state machine that moves the current rank and points towards
 * the final ones, one tween or rank at a time. During bar tweens UpdateProgress derives the
 * current points from the bar, so bar and fields must stay in step. ShowResult ends the animation,
 * early or naturally, and Close writes the new points back to userdata.
 */
#include "game/screens/result/PVPResultPanel.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ExpCurveData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// A rank without a positive span has no fraction to show, so its bar is full and the division by
// zero is avoided. Points matches this by leaving out the "/max" part.
float Ratio(int exp, int maxExp) {
    return maxExp > 0 ? static_cast<float>(exp) / static_cast<float>(maxExp) : 1.0f;
}

std::string Points(int exp, int maxExp) {
    return maxExp > 0 ? std::to_string(exp) + "/" + std::to_string(maxExp) : std::to_string(exp);
}

}  // namespace

// The template links the bar to the panel only; the tween gets it here, before it can drive it.
void PVPResultPanel::WhenWoken() {
    if (TweenProgress* tween = pointTweenProgress.Get()) tween->progressBar = pointProgress;
}

void PVPResultPanel::Open(CloseCallback _closeCallback) {
    closeCallback = std::move(_closeCallback);
    Setup();
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    if (CoroutineHub* hub = CoroutineHub::GetInstance()) hub->RunTask(DelayedPlay());
}

// The coroutine runs on the hub, not on the panel, so the panel may be gone after the wait. The
// handle is taken before suspending and checked afterwards, and no member is touched directly in
// between. The delay equals the pop-up time given in Open.
platform::Task PVPResultPanel::DelayedPlay() {
    const platform::Handle<PVPResultPanel> self = HandleOf<PVPResultPanel>();
    co_await platform::DelaySeconds{0.15f};
    if (PVPResultPanel* panel = self.Get()) panel->Play();
}

void PVPResultPanel::Setup() {
    ClientData& data = ClientData::instance();
    beforeExp = beforeMaxExp = beforeRank = 0;
    if (data.userdata) {
        const auto& user = *data.userdata;
        beforeRank = user.rankLevel();
        // Points are kept relative to the start of the rank: a total of 130 in a rank running from
        // 100 to 200 becomes 30 of 100.
        beforeExp = user.rankPoint - user.nowRankLevelExperience();
        beforeMaxExp = user.nextRankLevelExperience() - user.nowRankLevelExperience();
    }
    // The final state starts as a copy of the first one, so without a match result nothing moves
    // and CheckPlay goes straight to the result.
    afterExp = beforeExp;
    afterMaxExp = beforeMaxExp;
    afterRank = beforeRank;
    addExp = 0;
    if (data.exitPVPResult && data.exitPVPResult->userdata) {
        const auto& after = *data.exitPVPResult->userdata;
        afterRank = after.rankLevel();
        afterExp = after.rankPoint - after.nowRankLevelExperience();
        afterMaxExp = after.nextRankLevelExperience() - after.nowRankLevelExperience();
        // The gain is the difference of the totals, so it holds across rank changes: 130 to 210 is
        // 80. A loss makes it negative.
        addExp = after.rankPoint - (data.userdata ? data.userdata->rankPoint : 0);
    }
}

void PVPResultPanel::Show(int exp, int maxExp, int rank) {
    if (platform::TextLabel* label = pointLabel.Get()) label->SetText(Points(exp, maxExp));
    if (platform::ValueBar* bar = pointProgress.Get()) bar->SetValue(Ratio(exp, maxExp));
    if (platform::TextLabel* label = rankLabel.Get())
        label->SetText(Caption::Get("RankTitle_" + std::to_string(rank)));
    // Only a gain needs its sign added; a negative number brings its own. The label shows the
    // whole change, not the part animated so far.
    if (platform::TextLabel* label = addLabel.Get())
        label->SetText(addExp > 0 ? "+" + std::to_string(addExp) : std::to_string(addExp));
}

void PVPResultPanel::ShowBegin() {
    Show(beforeExp, beforeMaxExp, beforeRank);
}

void PVPResultPanel::ShowCurrent() {
    Show(currentExp, currentMaxExp, currentRank);
}

// Jumps to the final state from wherever the animation stands. The tweens are stopped first, so
// they cannot move the bar away from it, and isFinish makes the following Next close the panel.
void PVPResultPanel::ShowResult() {
    isFinish = true;
    StopTweens();
    // The bar's change handler reads the current values: they are the final ones from here on.
    currentRank = afterRank;
    currentExp = afterExp;
    currentMaxExp = afterMaxExp;
    Show(afterExp, afterMaxExp, afterRank);
}

void PVPResultPanel::StopTweens() {
    if (TweenProgress* tween = pointTweenProgress.Get()) tween->SetEnabled(false);
    if (TweenNumberLabel* tween = pointTweenNumberLabel.Get()) tween->SetEnabled(false);
}

// Can be run again: the before and after values are left alone, and only the current ones are
// reset.
void PVPResultPanel::Play() {
    isFinish = false;
    StopTweens();
    currentRank = beforeRank;
    currentExp = beforeExp;
    currentMaxExp = beforeMaxExp;
    ShowBegin();
    CheckPlay();
}

// Replaces the values from Setup with the test fields and plays them without reading ClientData;
// the next Open overwrites them again.
void PVPResultPanel::PlayTest() {
    beforeExp = testbeforeExp;
    beforeMaxExp = testbeforeMaxExp;
    beforeRank = testbeforeRank;
    afterExp = testafterExp;
    afterMaxExp = testafterMaxExp;
    afterRank = testafterRank;
    addExp = testaddExp;
    Play();
}

// The curve holds running totals, so the points inside one rank are the difference between
// neighbours: totals of 100 and 250 give 150.
int PVPResultPanel::Span(int rank) {
    const ExpCurveData& curve = ExpCurveData::GetInstance();
    return curve.GetNextTotalPointByRank(rank) - curve.GetNextTotalPointByRank(rank - 1);
}

// Keeps the bar's speed constant by deriving the duration from the distance: 0.3 to 1 at a speed
// of 0.5 takes 1.4 s. A speed of 0 or less gives a duration of 0. The tween must exist; CheckPlay
// tests for it before calling.
void PVPResultPanel::TweenBar(float from, float to) {
    TweenProgress* tween = pointTweenProgress.Get();
    tween->from = from;
    tween->to = to;
    tween->duration = progressSpeed > 0 ? std::abs(to - from) / progressSpeed : 0;
    tween->ReturnToStart();
    tween->PlayOnward();
}

void PVPResultPanel::CheckPlay() {
    TweenProgress* barTween = pointTweenProgress.Get();
    platform::ValueBar* bar = pointProgress.Get();
    TweenNumberLabel* numberTween = pointTweenNumberLabel.Get();
    if (!barTween || !bar || !numberTween) return;
    // Each pass either starts one tween (whose finish calls back here) or steps a level and goes on.
    for (;;) {
        if (currentRank == afterRank) {
            if (currentExp == afterExp) {
                ShowResult();
            } else if (currentMaxExp > 0) {
                TweenBar(Ratio(currentExp, currentMaxExp), Ratio(afterExp, afterMaxExp));
            } else {
                numberTween->SetNumber(currentExp);
                numberTween->from = static_cast<float>(currentExp);
                numberTween->to = static_cast<float>(afterExp);
                numberTween->duration =
                    numLabelSpeedRate > 0 ? std::abs(afterExp - currentExp) / numLabelSpeedRate : 0;
                numberTween->ReturnToStart();
                numberTween->PlayOnward();
                // No bar movement updates the points in a rank without a span, so the target is
                // recorded now; when the number tween ends, the next call sees equality and
                // finishes.
                currentExp = afterExp;
            }
            return;
        }
        if (currentRank < afterRank) {
            // Either a full point count or a full bar is enough to move up, so a rank without a
            // span, whose bar is full already, is passed without a tween.
            if (currentExp != currentMaxExp && bar->Value() != 1) {
                TweenBar(bar->Value(), 1);
                return;
            }
            ++currentRank;
            // The new span has to be in place before the bar is set, because the bar's change
            // handler computes the points from it.
            currentMaxExp = Span(currentRank);
            currentExp = 0;
            bar->SetValue(currentMaxExp > 0 ? 0 : 1);
            continue;
        }
        // Any one of the three values at zero counts as having reached the bottom of the rank. The
        // number matters for ranks without a span, where the bar is not the thing being tweened.
        if (currentExp != 0 && bar->Value() != 0 && numberTween->number() != 0) {
            if (currentMaxExp > 0) {
                TweenBar(bar->Value(), 0);
            } else {
                numberTween->SetNumber(currentExp);
                numberTween->from = static_cast<float>(currentExp);
                numberTween->to = 0;
                numberTween->ReturnToStart();
                numberTween->PlayOnward();
            }
            return;
        }
        bar->SetValue(1);
        --currentRank;
        // A lower rank is entered from its top, so points equal span. This comes after setting the
        // bar, whose handler would otherwise leave points computed from the old span.
        currentExp = currentMaxExp = Span(currentRank);
    }
}

// Turns the bar's position into whole points and snaps the bar to them: 0.337 of 100 becomes 33
// points and a bar of 0.33. Setting the bar can call this handler again, which updating_ cuts
// short.
void PVPResultPanel::UpdateProgress() {
    platform::ValueBar* bar = pointProgress.Get();
    if (!bar || updating_) return;
    updating_ = true;
    // A hair over the product, so that a value set from exp / span gives exp back despite rounding.
    currentExp = static_cast<int>(bar->Value() * static_cast<float>(currentMaxExp) + 1e-3f);
    if (platform::TextLabel* label = pointLabel.Get()) label->SetText(Points(currentExp, currentMaxExp));
    bar->SetValue(Ratio(currentExp, currentMaxExp));
    updating_ = false;
}

// The first press during the animation skips to the result; a press once the result is shown
// closes the panel.
void PVPResultPanel::Next() {
    if (isFinish)
        Close();
    else
        ShowResult();
}

void PVPResultPanel::Close() {
    if (closeCallback) {
        // The member is emptied before the call, so the callback runs at most once per Open, even
        // if it closes the panel itself.
        CloseCallback callback = std::move(closeCallback);
        closeCallback = nullptr;
        callback(*this);
    }
    ClientData& data = ClientData::instance();
    // Runs after the callback, which therefore still sees the old points in userdata. From here on
    // the stored total is the new one, and a later Open starts from it.
    if (data.exitPVPResult && data.exitPVPResult->userdata && data.userdata)
        data.userdata->rankPoint = data.exitPVPResult->userdata->rankPoint;
    Object().SetActive(false);
}

// CheckPlay and UpdateProgress are listed beside the button actions because the tweens' finish and
// the bar's change come back through them.
void PVPResultPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Next", &PVPResultPanel::Next);
    ops.Add("Close", &PVPResultPanel::Close);
    ops.Add("CheckPlay", &PVPResultPanel::CheckPlay);
    ops.Add("UpdateProgress", &PVPResultPanel::UpdateProgress);
    ops.Add("ShowCurrent", &PVPResultPanel::ShowCurrent);
    ops.Add("PlayTest", &PVPResultPanel::PlayTest);
}

void PVPResultPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    types.Register("PVPResultPanel",
                   [](platform::SceneObject& o, const platform::Json& p,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* w = o.AddComponent<PVPResultPanel>();
                       ScreenTemplates::LinkObject(o, p, "main", w->main);
                       Link(o, p, "pointProgress", w->pointProgress);
                       Link(o, p, "pointTweenProgress", w->pointTweenProgress);
                       Link(o, p, "rankLabel", w->rankLabel);
                       Link(o, p, "pointLabel", w->pointLabel);
                       Link(o, p, "pointTweenNumberLabel", w->pointTweenNumberLabel);
                       Link(o, p, "addLabel", w->addLabel);
                       return platform::Success();
                   });
    types.Register("TweenProgress",
                   [](platform::SceneObject& o, const platform::Json& p,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* t = o.AddComponent<TweenProgress>();
                       // Tweens start disabled so that nothing moves before CheckPlay has set
                       // their range.
                       t->SetEnabled(false);
                       ScreenTemplates::Bind(o, p, "onFinished", t->onFinished);
                       return platform::Success();
                   });
    types.Register("TweenNumberLabel",
                   [](platform::SceneObject& o, const platform::Json& p,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* t = o.AddComponent<TweenNumberLabel>();
                       t->SetEnabled(false);
                       Link(o, p, "label", t->CurrentLable);
                       ScreenTemplates::Bind(o, p, "onFinished", t->onFinished);
                       return platform::Success();
                   });
}
