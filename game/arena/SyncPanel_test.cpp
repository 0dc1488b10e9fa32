/*
 * These tests drive the singer's panels through a test engine, stepping frames or seconds and
 * reading the label texts back. Panels are built by hand, with labels made as their children, so
 * no scene is loaded. The gauge test also needs an offline room, because the local player's class
 * and actor number come from the multiplayer client.
 */
#include "game/arena/SyncPanel.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaReferee.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/arena/SongActivePanel.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/TestEngine.h"

namespace {

platform::Handle<platform::TextLabel> Label(platform::SceneObject& parent, const char* name) {
    return platform::CreateObject(name, &parent)
        ->AddComponent<platform::TextLabel>()
        ->HandleOf<platform::TextLabel>();
}

TEST(SingerPanels, TheSyncPanelCountsUpOnePointPerFrameAndHidesBelowZero) {
    platform::testing::TestEngine engine;
    SyncPanel::Show(50);  // no panel: nothing happens
    auto* panel = platform::CreateObject("SyncPanel")->AddComponent<SyncPanel>();
    panel->Sync = Label(panel->Object(), "Sync");
    SyncPanel::Show(75);
    engine->Step();
    EXPECT_EQ(panel->Sync->Text(), "1%");
    // One frame has already run, so 73 more bring the count to 74.
    for (int i = 0; i < 73; ++i)
        engine->Step();
    EXPECT_EQ(panel->Sync->Text(), "74%");
    // The first step reaches 75; the second proves that the count stops there.
    engine->Step();
    engine->Step();
    EXPECT_EQ(panel->Sync->Text(), "75%");
    SyncPanel::Show(40);
    engine->Step();
    EXPECT_EQ(panel->Sync->Text(), "75%") << "never counts down";

    SyncPanel::Show(0);
    EXPECT_EQ(panel->Sync->Text(), "0%");
    EXPECT_TRUE(panel->Object().ActiveSelf());
    SyncPanel::Show(-1);
    EXPECT_FALSE(panel->Object().ActiveSelf());
}

TEST(SingerPanels, TheCastPanelReachesThePowerInHalfASecondOrAtAHundredPerSecond) {
    platform::testing::TestEngine engine;
    auto* panel = platform::CreateObject("SongActivePanel")->AddComponent<SongActivePanel>();
    panel->Label = Label(panel->Object(), "Label");
    // 30 counts at 100 per second and takes 0.3 s; 800 counts at 1600 per second and takes 0.5 s.
    for (auto [power, seconds] : std::vector<std::pair<float, double>>{{30, 0.3}, {800, 0.5}}) {
        panel->Close();
        panel->Open(power);
        // At nine tenths of the time the figure is near 27 of 30, or 720 of 800.
        engine->StepSeconds(seconds * 0.9);
        EXPECT_LT(std::stoi(panel->Label->Text()), static_cast<int>(power)) << power;
        // The extra 0.02 s leaves room for frame rounding, and the clamp in Update hides any
        // overshoot.
        engine->StepSeconds(seconds * 0.1 + 0.02);
        EXPECT_EQ(panel->Label->Text(), std::to_string(static_cast<int>(power)) + "%") << power;
    }
}

TEST(SingerPanels, TheGaugePanelShowsTheLocalSingersGaugesInReadyAndGameStartOnly) {
    platform::testing::TestEngine engine;
    auto& client = platform::net::MultiplayerClient::Get();
    ASSERT_TRUE(client.SetOfflineMode(true));
    client.CreateRoom("Solo", {}, nullptr);
    engine->Step();
    client.SetLocalPlayerProperties(platform::Json{{"Class", 4}});
    auto* referee = platform::CreateObject("Arena")->AddComponent<ArenaReferee>();
    auto* singer = platform::CreateObject("User")->AddComponent<ArenaPlayerNetwork>();
    singer->actorStatus = {{"Alpha", 80}, {"Beta", 70}, {"Gamma", 60}};
    // The singer is registered under "User" plus the local actor number, which ties its gauges to
    // this client.
    referee->RegisterActor("User" + std::to_string(client.LocalPlayer().ActorNumber()), singer);
    auto* panel = platform::CreateObject("ConvertRatePanel")->AddComponent<ConvertRatePanel>();
    panel->labelAlpha = Label(panel->Object(), "A");
    panel->labelBeta = Label(panel->Object(), "B");
    panel->labelGamma = Label(panel->Object(), "G");
    EXPECT_EQ(ConvertRatePanel::GetInstance(), panel);

    referee->GameState = ArenaGameState::Waiting;
    engine->Step();
    EXPECT_EQ(panel->labelAlpha->Text(), "");
    referee->GameState = ArenaGameState::Ready;
    engine->Step();
    EXPECT_EQ(panel->labelAlpha->Text() + panel->labelBeta->Text() + panel->labelGamma->Text(), "80%70%60%");
    // The new Beta value must not reach the label in the Result state, so the last text from Ready
    // stays.
    singer->actorStatus["Beta"] = 5;
    referee->GameState = ArenaGameState::Result;
    engine->Step();
    EXPECT_EQ(panel->labelBeta->Text(), "70%");
}

}  // namespace
