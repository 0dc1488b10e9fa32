#pragma once
// The ranked result window: the rank title, the points within the level with the level's span and a
// bar, and the points gained or lost. It animates from the cached rank points to those of the exit
// report's reply, level by level: each tween's finish asks for the next step (CheckPlay) and every
// change of the bar updates the points shown (UpdateProgress). Closing writes the new rank points into
// the player cache, after the close callback.
//
//   pvpResultPanel->Open([](PVPResultPanel&) { /* the statistics next */ });
#include <functional>

#include "game/services/ui/TweenLabels.h"
#include "game/services/ui/TweenProgress.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"

namespace platform {
class TemplateComponents;
}

class PVPResultPanel : public platform::Component {
public:
    using CloseCallback = std::function<void(PVPResultPanel&)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::ValueBar> pointProgress;
    platform::Handle<TweenProgress> pointTweenProgress;
    platform::Handle<platform::TextLabel> rankLabel;
    platform::Handle<platform::TextLabel> pointLabel;
    platform::Handle<TweenNumberLabel> pointTweenNumberLabel;
    platform::Handle<platform::TextLabel> addLabel;
    // Bar units per second, points per second.
    float progressSpeed = 1;
    float numLabelSpeedRate = 100;
    CloseCallback closeCallback;
    // Points within the level, the level's span and the rank level, before and after; the points gained
    // (negative when lost).
    int beforeExp = 0, beforeMaxExp = 0, beforeRank = 0;
    int afterExp = 0, afterMaxExp = 0, afterRank = 0;
    int addExp = 0;
    bool isFinish = false;
    int currentRank = 0, currentExp = 0, currentMaxExp = 0;
    int testbeforeExp = 0, testbeforeMaxExp = 500, testbeforeRank = 0;
    int testafterExp = 499, testafterMaxExp = 500, testafterRank = 0, testaddExp = 499;

    static constexpr auto CopyMembers() {
        using P = PVPResultPanel;
        return platform::CopyRemapped(&P::main, &P::pointProgress, &P::pointTweenProgress, &P::rankLabel,
                                      &P::pointLabel, &P::pointTweenNumberLabel, &P::addLabel);
    }

    void Open(CloseCallback _closeCallback);
    // Skips to the final values, or closes once they are shown.
    void Next();
    void Close();

    void Setup();
    void Play();
    void PlayTest();
    void CheckPlay();
    void ShowBegin();
    void ShowCurrent();
    void ShowResult();
    void UpdateProgress();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

protected:
    void WhenWoken() override;

private:
    void Show(int exp, int maxExp, int rank);
    void TweenBar(float from, float to);
    void StopTweens();
    // The span of a rank level on the rank curve.
    static int Span(int rank);
    platform::Task DelayedPlay();
    // The bar's change handler sets the bar again; once is enough.
    bool updating_ = false;
};
