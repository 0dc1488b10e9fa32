#include "game/screens/quest/StageRewardPanel.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/realtime/RelayManager.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"

namespace {

TEST(LootsViewTest, TheTimeAndTheCountUpStepAsWritten) {
    EXPECT_EQ(LootsView::TimeText(83.456f), "01:23.45");
    EXPECT_EQ(LootsView::TimeText(59.999f), "00:59.99");
    EXPECT_EQ(LootsView::TimeText(3600), "60:00.00");
    struct Case {
        int shown, reward, next;
    };
    for (const Case& c : {Case{0, 100, 3}, Case{0, 40, 2}, Case{99, 100, 100}, Case{0, 0, 0},
                          // Near the largest reward the step is added in 64 bits and capped.
                          Case{INT_MAX - 3, INT_MAX, INT_MAX}})
        EXPECT_EQ(LootsView::CountStep(c.shown, c.reward), c.next) << c.shown << "/" << c.reward;
}

// A single-play battle of the first stage reached through the stage panel, then the reward window of
// the fixture pack shown over it.
TEST(StageRewardPanelTest, TheShowCountsUpShowsTheWonStarsAndTheLootInOrder) {
    ScreenBench bench;
    const std::string seq = bench.SignIn(0, "Tester");
    ASSERT_TRUE(bench.stand.SetAccount(seq, 30, 300));
    ASSERT_TRUE(bench.EnterRoom(0));
    bench.On(0, [] {
        QuestInformation* info = LobbyMode::instance()->questInformation.Get();
        info->SetupStageInfo(8000001, 1, "");
        info->OpenSingle();
    });
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return ArenaMain::Instance() != nullptr; }); }));
    // Single play warms up by itself, and the warm-up sets the game clock back to 0: let it finish first.
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] {
            ArenaReferee* referee = ArenaReferee::Instance();
            return referee && referee->GameState == ArenaGameState::GameStart;
        });
    }));

    StageRewardPanel* panel = nullptr;
    int finished = 0;
    bench.On(0, [&] {
        ArenaMain* arena = ArenaMain::Instance();
        arena->stageInfo = *StageInfoData::GetStageInfo(8000001, 1);
        arena->StarConditionCount3 = 0;
        if (ArenaEvent* script = ArenaEvent::Instance()) script->gameTime = 83.456f;
        APIData::ExitBattleResult result;
        ClientData::BattleReward reward;
        reward.experience = 100;
        reward.gold = 40;
        reward.loots = std::vector<ClientData::Stuff>{{"", 10000001, 2}, {"", 999, 1}, {"", 10000002, 3}};
        result.finalRewards = reward;
        ClientData::instance().exitBattleResult = result;
        FileManager::TemplatePtr made = FileManager::LoadUI("StageRewardPanel");
        ASSERT_NE(made, nullptr);
        platform::SceneObject* root = platform::Scenes().Find("UI Root");
        ASSERT_NE(root, nullptr);
        panel = platform::Scenes().CloneObjectAsChild(*root, *made)->GetComponent<StageRewardPanel>();
        arena->RunTask(panel->ShowReward([&](platform::SceneObject&) { ++finished; }, nullptr));
    });
    ASSERT_NE(panel, nullptr);
    bench.Seconds(0.05);
    const std::string view = bench.PathOf(panel->lootsView->Object());
    auto shown = [&](const std::string& part) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* e = screen.Find(view + "/" + part);
        return e ? e->text : "(hidden)";
    };
    EXPECT_EQ(shown("Time"), "01:23.45");
    EXPECT_EQ(shown("Condition1"), bench.On(0, [] { return Caption::GetStarConditionDescription(6, std::vector<int>{}); }));
    // Counting: 3 experience and 2 gold a step.
    EXPECT_LT(std::stoi(shown("EXP")), 100);
    EXPECT_EQ(std::stoi(shown("EXP")) % 3, 0);
    EXPECT_EQ(shown("Confirm/Finish/Label"), "完成");

    bench.Seconds(5);
    EXPECT_EQ(shown("EXP"), "100");
    EXPECT_EQ(shown("Gold"), "40");
    // Pass and no more deaths than allowed are won; 83 s is not within 3.
    EXPECT_EQ(shown("Star1/Mark"), "★1");
    EXPECT_EQ(shown("Star2/Mark"), "(hidden)");
    EXPECT_EQ(shown("Star3/Mark"), "★3");
    // The loot without an item row is left out.
    EXPECT_EQ(bench.Cells(0, panel->lootsView.Get()), (std::vector<std::string>{"2: 高級強化石 3", "0: 強化石 2"}))
        << "the list's own order: by uid, highest first";

    // The realtime manager's waiting notice, which the battle's own start closes, is not part of this show.
    bench.On(0, [] { RelayManager::GetInstance()->msgBoxPanel->Close(); });
    platform::SceneObject* hit = bench.Tap(0, view + "/Confirm/Finish");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(bench.PathOf(*hit), view + "/Confirm/Finish");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(panel->Object().ActiveSelf());
}

}  // namespace
