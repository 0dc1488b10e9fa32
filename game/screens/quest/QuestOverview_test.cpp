#include "game/screens/quest/QuestOverview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/lobby/story/EventMode.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/server/ServerAPI.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/ui/ToggleSwitch.h"

namespace {

using Lines = std::vector<std::string>;
using Reply = GameServer::Reply;

// The quest window of the room against the stand-in: the fixture's first area has a battle stage 1, the
// story stage 2 after it and the battle stage 3 after that; the second area needs the first cleared.
class QuestWindowTest : public ::testing::Test {
protected:
    QuestWindowTest() {
        seq = bench.SignIn(0, "Tester");
        // Level 3, so that the first area is open to the player.
        EXPECT_TRUE(bench.stand.SetAccount(seq, 30, 300));
        EXPECT_TRUE(bench.EnterRoom(0));
    }

    void OpenQuest() {
        bench.On(0, [] { LobbyMode::instance()->OpenQuestOverviewPanel(); });
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && Overview(); }));
        bench.Seconds(0.6);
    }
    QuestOverview* Overview() { return bench.On(0, [] { return QuestOverview::Registered(); }); }
    QuestInformation* Info() { return bench.On(0, [] { return LobbyMode::instance()->questInformation.Get(); }); }
    Lines Areas() { return bench.Cells(0, Overview()->areaSelector.Get()); }
    Lines Stages() { return bench.Cells(0, Overview()->stageSelector.Get()); }
    std::string Shown(const std::string& path) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(path);
        return entry ? entry->text : "(hidden)";
    }
    std::string InfoPath(const std::string& below) { return bench.PathOf(Info()->Object()) + "/" + below; }
    std::string StagePath(int stage) {
        return bench.PathOf(Overview()->stageSelector->Grid->Object()) + "/" + std::to_string(stage);
    }
    int Calls(const std::string& function) { return bench.server.CallCount(function); }

    ScreenBench bench;
    std::string seq;
};

TEST_F(QuestWindowTest, OpenAreasAndTheirUnlockedStagesFillTheStagePanel) {
    OpenQuest();
    // The second area waits for the first; stage 2 waits for stage 1.
    EXPECT_EQ(Areas(), (Lines{"8000001: 初始之森 森林的入口 可進入"}));
    EXPECT_EQ(Stages(), (Lines{"1: 森林入口 森林的入口處 1"})) << bench.Screen(0).ToString();
    // The last stage is preselected and fills the panel with its battle part.
    EXPECT_EQ(Shown(InfoPath("Name")), "森林入口");
    EXPECT_EQ(Shown(InfoPath("Cost")), "5");
    EXPECT_EQ(Shown(InfoPath("Battle/Create/Single/Label")), "單人");
    EXPECT_EQ(Shown(InfoPath("Story/Watch/Label")), "(hidden)");
    EXPECT_EQ(Shown(InfoPath("Battle/Invite/Text")), "(hidden)");

    // Stages 1 and 2 passed: stage 3 opens (stage 2's row needs the id one lower), and stage 1 shows the
    // stars won among its three conditions.
    EXPECT_TRUE(bench.stand.PassStage(seq, 8000001, 1, {6, 4}));
    EXPECT_TRUE(bench.stand.PassStage(seq, 8000001, 2, {6}));
    bench.On(0, [&] { Overview()->Close(); });
    OpenQuest();
    EXPECT_EQ(Stages().size(), 3u);
    EXPECT_EQ(Shown(InfoPath("Name")), "森林之王");
    bench.On(0, [&] {
        auto* card = dynamic_cast<QuestStageCard*>(Overview()->stageSelector->GetObject("1"));
        ASSERT_NE(card, nullptr);
        std::vector<std::string> stars;
        for (auto& s : card->StarSprites)
            stars.push_back(s->Object().ActiveSelf() ? s->SpriteName() : "-");
        EXPECT_EQ(stars, (std::vector<std::string>{"star_on", "star_off", "star_on"}));
        // Stage 2 has two conditions: its third star is hidden.
        auto* second = dynamic_cast<QuestStageCard*>(Overview()->stageSelector->GetObject("2"));
        EXPECT_FALSE(second->StarSprites[2]->Object().ActiveSelf());
    });

    // Only the selected card takes taps on its stars; its pop-up lists the conditions.
    bench.Tap(0, StagePath(1) + "/Stars");
    bench.Seconds(0.3);
    EXPECT_FALSE(Overview()->starConditionPanel->Object().ActiveSelf());
    ASSERT_NE(bench.Tap(0, StagePath(1)), nullptr);
    bench.Seconds(0.3);
    EXPECT_EQ(Shown(InfoPath("Name")), "森林入口");
    ASSERT_NE(bench.Tap(0, StagePath(1) + "/Stars"), nullptr);
    bench.Seconds(0.3);
    EXPECT_TRUE(Overview()->starConditionPanel->Object().ActiveSelf());
    bench.On(0, [&] { EXPECT_EQ(Overview()->starConditionLabels.size(), 3u); });
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(QuestWindowTest, AStoryStageIsReportedPassedThenPlaysAndTheQuestWindowReopensWithTheNewProgress) {
    EXPECT_TRUE(bench.stand.PassStage(seq, 8000001, 1, {6}));
    OpenQuest();
    EXPECT_EQ(Stages().size(), 2u);
    EXPECT_EQ(Shown(InfoPath("Story/Watch/Label")), "觀看劇情");
    EXPECT_EQ(Shown(InfoPath("Battle/Create/Single/Label")), "(hidden)");

    ASSERT_NE(bench.Tap(0, InfoPath("Story/Watch")), nullptr);
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] { return LobbyMode::instance()->CurrentEventMode() != nullptr; });
    }));
    platform::Json exit;
    for (const auto& call : bench.server.Calls())
        if (call.function == "ExitBattle") exit = call.Param();
    EXPECT_EQ(exit.at("roomID"), "QuestStageEventMode" + bench.On(0, [] { return ClientData::instance().UID; }));
    EXPECT_EQ(exit.at("starCondition"), platform::Json::array({6}));
    EXPECT_EQ(bench.BusyCount(0), 0);
    bench.On(0, [] {
        EXPECT_EQ(LobbyMode::instance()->CurrentEventMode()->storyName, "forest_02");
        EXPECT_FALSE(LobbyMode::instance()->UIRootUI->ActiveSelf());
        LobbyMode::instance()->CurrentEventMode()->Close();
    });
    // The window asks again and shows the stage after the story.
    const int asked = Calls("GetAreaListAndProgress");
    ASSERT_TRUE(bench.StepUntil([&] { return Calls("GetAreaListAndProgress") == asked + 1 && bench.BusyCount(0) == 0; }));
    bench.Seconds(0.6);
    EXPECT_EQ(Stages().size(), 3u);
    bench.On(0, [] { EXPECT_TRUE(LobbyMode::instance()->UIRootUI->ActiveSelf()); });
}

TEST_F(QuestWindowTest, RefusalsAndFailuresShowTheirBoxAndLeaveTheOverlayClosed) {
    auto boxText = [&] {
        return bench.On(0, [] {
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    };
    auto closeBox = [&] { bench.On(0, [] { LobbyMode::instance()->msgBoxPanel->Close(); }); };

    // The progress cannot be read: the window closes after the box.
    bench.server.Register("GetAreaListAndProgress", [](const GameServer::Call&) {
        return Reply::Text(R"({"errorCode":-2,"result":"busy"})");
    });
    bench.On(0, [] { LobbyMode::instance()->OpenQuestOverviewPanel(); });
    ASSERT_TRUE(bench.StepUntil([&] { return !boxText().empty(); }));
    EXPECT_EQ(boxText(), "系統|讀取關卡進度失敗\nbusy");
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_FALSE(Overview()->Object().ActiveSelf());
    closeBox();

    // One action point short: no battle; exactly enough: single play reaches the battle scene.
    RegisterGameFunctions(bench.server, ScreenBench::Fixtures() / "masterdata");
    EXPECT_TRUE(bench.stand.SetAccount(seq, 4, 300));
    bench.On(0, [] {
        ServerAPI::GetUserData(std::vector<std::string>{"UserData"}, false);
    });
    bench.Seconds(0.5);
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return ClientData::instance().userdata->actionPoint < 5; }); }));
    OpenQuest();
    ASSERT_NE(bench.Tap(0, InfoPath("Battle/Create/Single")), nullptr);
    EXPECT_EQ(boxText(), "體力不足|體力不足，無法進入關卡");
    closeBox();

    // The story stage's report is refused: the server's text names the caption.
    EXPECT_TRUE(bench.stand.PassStage(seq, 8000001, 1, {6}));
    bench.server.Register("EnterBattle", [](const GameServer::Call&) {
        return Reply::Text(R"({"errorCode":-3,"result":"QuestAPNotEnoughMsg"})");
    });
    bench.On(0, [&] { Overview()->Close(); });
    OpenQuest();
    ASSERT_NE(bench.Tap(0, InfoPath("Story/Watch")), nullptr);
    ASSERT_TRUE(bench.StepUntil([&] { return !boxText().empty(); }));
    EXPECT_EQ(boxText(), "提示|體力不足，無法進入關卡");
    EXPECT_EQ(bench.BusyCount(0), 0);
    closeBox();

    // The refresh after the exit report fails: no story, and the overlay is closed all the same.
    RegisterGameFunctions(bench.server, ScreenBench::Fixtures() / "masterdata");
    EXPECT_TRUE(bench.stand.SetAccount(seq, 30, 300));
    bench.server.Register("GetUserData", [](const GameServer::Call&) { return Reply::Text(R"({"errorCode":-9,"result":"x"})"); });
    // The overlay of the refused report fades out first.
    bench.Seconds(0.5);
    const int exits = Calls("ExitBattle");
    platform::SceneObject* hit = bench.Tap(0, InfoPath("Story/Watch"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(bench.PathOf(*hit), InfoPath("Story/Watch"));
    ASSERT_TRUE(bench.StepUntil([&] { return Calls("ExitBattle") == exits + 1 && bench.BusyCount(0) == 0; },
                                std::chrono::seconds(10)))
        << "busy " << bench.BusyCount(0);
    bench.Seconds(0.5);
    EXPECT_EQ(bench.BusyCount(0), 0);
    bench.On(0, [] { EXPECT_EQ(LobbyMode::instance()->CurrentEventMode(), nullptr); });

    // Exactly enough points: single play leaves for the battle scene.
    RegisterGameFunctions(bench.server, ScreenBench::Fixtures() / "masterdata");
    EXPECT_TRUE(bench.stand.SetAccount(seq, 5, 300));
    bench.On(0, [] { ServerAPI::GetUserData(std::vector<std::string>{"UserData"}, false); });
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return ClientData::instance().userdata->actionPoint == 5; }); }));
    closeBox();
    bench.On(0, [] { LobbyMode::instance()->questInformation->SetupStageInfo(8000001, 1, ""); });
    bench.On(0, [] { LobbyMode::instance()->questInformation->OpenSingle(); });
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [&] { return bench.Engine(0).Scenes().ActiveSceneName() == "20_Arena"; });
    }));
}

}  // namespace
