#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/BattleInfomation.h"
#include "game/arena/ComboManager.h"
#include "game/arena/UIGameRoom.h"
#include "game/services/BuiltInResources.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

namespace {

platform::Handle<platform::UILabel> Label(platform::SceneObject& parent, const char* name) {
    return platform::CreateObject(name, &parent)->AddComponent<platform::UILabel>()->HandleOf<platform::UILabel>();
}

TEST(HUDWidgets, TheComboCounterShowsFromTheSecondHitAndGoesFiveSecondsAfterTheLast) {
    platform::testing::TestEngine engine;
    auto* combo = platform::CreateObject("Combo")->AddComponent<ComboManager>();
    combo->Combo = Label(combo->Object(), "Combo");
    combo->DMG = Label(combo->Object(), "DMG");
    combo->Sprite = platform::CreateObject("Sprite", &combo->Object())->GetHandle();
    engine->Step();
    ASSERT_EQ(ComboManager::GetInstance(), combo);
    auto shown = [&] {
        return combo->Sprite->ActiveSelf() && combo->Combo->Object().ActiveSelf() && combo->DMG->Object().ActiveSelf();
    };
    EXPECT_FALSE(shown());

    combo->Hit(120);
    engine->StepSeconds(1);
    EXPECT_FALSE(shown()) << "a single hit is no combo";
    combo->Hit(30);
    engine->Step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(combo->Combo->Text(), "2");
    EXPECT_EQ(combo->DMG->Text(), "150");
    engine->StepSeconds(4.9);
    EXPECT_TRUE(shown());
    engine->StepSeconds(0.2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(combo->hits, 0);
    EXPECT_EQ(combo->dmg, 0);
}

TEST(HUDWidgets, BattleTipsComeAtMostOncePerSecondCountingKindsWithoutATip) {
    platform::testing::TestEngine engine;
    RegisterBuiltInResources(*engine);
    BattleInfomation::AddMessage(BattleInfomation::Event::EnemyDown, nullptr);  // no room screen: nothing
    EXPECT_EQ(BattleInfomation::lastTime(), 0);

    platform::CreateObject("Room")->AddComponent<UIGameRoom>();
    platform::SceneObject* root = platform::CreateObject("Root");
    auto* arena = platform::CreateObject("ArenaMain")->AddComponent<ArenaMain>();
    arena->msgBoxPanel = platform::CreateObject("MsgBox", root)->AddComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    engine->StepSeconds(1.5);
    auto tips = [&] { return static_cast<int>(root->Children().size()) - 1; };

    struct Step {
        BattleInfomation::Event event;
        double wait;  // seconds stepped before it
        bool tip;
    };
    using Ev = BattleInfomation::Event;
    for (const Step& s : {Step{Ev::Break, 0, false},        // no tip of its own, and still silences a second
                          Step{Ev::EnemyDown, 0.5, false},  // within the second: dropped
                          Step{Ev::EnemyDown, 0.6, true},   // positive
                          Step{Ev::AllyDown, 1.1, true},    // negative
                          Step{Ev::EnemySing, 0.2, false}}) {
        engine->StepSeconds(s.wait);
        const int before = tips();
        BattleInfomation::AddMessage(s.event, nullptr);
        EXPECT_EQ(tips() - before, s.tip ? 1 : 0) << static_cast<int>(s.event);
    }
}

}  // namespace
