/*
 * Turns battle events into captioned tips and limits how often they appear. AddMessage checks the
 * time of the last accepted event, finds the event in kTips, reads two captions by that row's
 * number and shows them in the positive or negative style. The time is shared by all callers, so
 * different events hold each other back.
 */
#include "game/arena/BattleInfomation.h"

#include "game/arena/ArenaMain.h"
#include "game/arena/UIGameRoom.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {
struct BattleInfomationState {
    double lastTime = 0;
};

struct Tip {
    BattleInfomation::Event event;
    const char* number;
    bool positive;
};

constexpr Tip kTips[] = {
    {BattleInfomation::Event::Down, "2", false},      {BattleInfomation::Event::AllyDown, "11", false},
    {BattleInfomation::Event::EnemyDown, "9", true},  {BattleInfomation::Event::EnemyAppear, "14", false},
    {BattleInfomation::Event::StartSing, "19", true}, {BattleInfomation::Event::EnemySing, "19", false},
};
}  // namespace

double& BattleInfomation::lastTime() {
    return platform::Engine::Require().Single<BattleInfomationState>().lastTime;
}

void BattleInfomation::AddMessage(Event e, ActionActor*) {
    double now = platform::Engine::Require().GetTime().GameTime();
    // Dropped events are not queued and do not extend the wait: after one at 5.0 s, an event at
    // 5.9 is lost and one at 6.0 passes. The time starts at 0, so the first second is silent too.
    if (now - lastTime() < 1 || !UIGameRoom::GetInstance()) return;
    lastTime() = now;
    for (const Tip& tip : kTips) {
        if (tip.event != e) continue;
        ArenaMain* arena = ArenaMain::Instance();
        MsgBoxPanel* box = arena ? arena->msgBoxPanel.Get() : nullptr;
        platform::Transform* parent = box ? box->GetTransform().Parent() : nullptr;
        std::string caption = Caption::Get(std::string("TipC_") + tip.number);
        std::string sub = Caption::Get(std::string("TipS_") + tip.number);
        if (tip.positive)
            UIUtility::Tip(caption, sub, parent);
        else
            UIUtility::TipNegative(caption, sub, parent);
    }
}
