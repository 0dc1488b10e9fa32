// The match controller with two and three client engines in one battle room: members joining and
// leaving, the room events, master switches, room changes, disconnection and offline single play.
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/screens/chat/ChatManager.h"
#include "game/testing/ArenaRoomRig.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "tools/realtime_server/RealtimeServer.h"

namespace {

using game::testing::ArenaRoomRig;
using StageType = RelayManager::StageType;

// Without a caption file a caption reads as its key in quotes.
std::string Shown(const char* captionKey) {
    return std::string("\"") + captionKey + "\"";
}

// Engine i's ready marks (not ready, ready) of slot s.
std::pair<bool, bool> Marks(ArenaRoomRig& rig, int i, int s) {
    // Slot s runs from 0 to 2 and selects one of the screen's three mark pairs. The result is
    // copied out, so it can be compared after With has returned.
    std::pair<bool, bool> marks;
    rig.With(i, [&] {
        UIGameRoom* room = UIGameRoom::GetInstance();
        auto* pair = std::array{&room->Player1Ready, &room->Player2Ready, &room->Player3Ready}[s];
        marks = {(*pair)[0]->ActiveSelf(), (*pair)[1]->ActiveSelf()};
    });
    return marks;
}

// Writes the state straight into each client's referee, so a test can act as if a fight were
// running without going through warm-up and countdown.
void SetState(ArenaRoomRig& rig, ArenaGameState state) {
    for (int i = 0; i < rig.Count(); ++i)
        rig.With(i, [&] { ArenaReferee::Instance()->GameState = state; });
}

// Everything a member sees when it joins, readies and leaves, on every client.
void JoinReadyAndLeave(ArenaRoomRig& rig) {
    // A failed ASSERT here returns from this helper only, not from the test that called it.
    ASSERT_TRUE(rig.Connected());
    ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "1", 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.State(i), static_cast<int>(ArenaGameState::Waiting));
        // Engine i plays as "P" plus i + 1, and each client also sees the line for its own
        // arrival.
        EXPECT_TRUE(rig.ChatHas(i, "玩家 P" + std::to_string(i + 1) + " 加入了。")) << rig.Chat(i);
    }
    EXPECT_TRUE(rig.ChatHas(0, "玩家 P2 加入了。"));
    EXPECT_TRUE(rig.ChatHas(1, "玩家 P3 加入了。"));
    EXPECT_FALSE(rig.ChatHas(2, "玩家 P2 加入了。")) << "arrived after P2";
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, 3}));
    // Each client lists itself first and then the others in joining order, so the third client
    // sees 3, 1, 2.
    EXPECT_EQ(rig.Slots(2), (std::array<int, 3>{3, 1, 2}));
    // The master's slot shows no mark; the others are not ready.
    EXPECT_EQ(Marks(rig, 0, 0), std::make_pair(false, false));
    EXPECT_EQ(Marks(rig, 0, 1), std::make_pair(true, false));

    // Room event 1 reaches every member, the raiser included.
    rig.On(1, [](ArenaMain& arena) { arena.RequestGameStart(); });
    ASSERT_TRUE(
        rig.Until([&] { return rig.ChatHas(0, "P2 準備出擊。") && rig.ChatHas(2, "P2 準備出擊。"); }));
    EXPECT_TRUE(rig.ChatHas(1, "P2 準備出擊。"));
    EXPECT_EQ(Marks(rig, 0, 1), std::make_pair(false, true));
    // The same request again withdraws the readiness, and the mark goes back to not ready.
    rig.On(1, [](ArenaMain& arena) { arena.RequestGameStart(); });
    ASSERT_TRUE(
        rig.Until([&] { return rig.ChatHas(0, "P2 取消出擊。") && rig.ChatHas(1, "P2 取消出擊。"); }));
    EXPECT_EQ(Marks(rig, 0, 1), std::make_pair(true, false));

    rig.Relay(2, [](RelayManager&) { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    ASSERT_TRUE(
        rig.Until([&] { return rig.ChatHas(0, "玩家 P3 離開了。") && rig.ChatHas(1, "玩家 P3 離開了。"); }));
    // An empty slot reads -1.
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, -1}));
}

TEST(ArenaMatchStates, JoiningReadinessAndLeavingReachEveryMember) {
    ArenaRoomRig rig(3);
    JoinReadyAndLeave(rig);
}

TEST(ArenaMatchStates, JoiningReadinessAndLeavingOverENet) {
    // Port 0 lets the system choose a free port; the rig then connects to the address the server
    // reports.
    auto server = RealtimeServer::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    ArenaRoomRig rig(3, (*server)->Address());
    JoinReadyAndLeave(rig);
}

TEST(ArenaMatchStates, RoomEventTwoRebuildsTheSlotsWhilePropertiesAloneDoNot) {
    ArenaRoomRig rig(2);
    ASSERT_TRUE(rig.OpenRoom(StageType::PVPCustom, "Deathmatch", 0));
    rig.With(1, [] {
        platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Team", 1}});
    });
    // Gives the property time to reach the other client, so that the unchanged slots below show it
    // was not acted on, rather than not yet received.
    rig.Frames(20);
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, -1}));
    rig.With(1, [] {
        platform::net::MultiplayerClient::Get().SendRoomEvent(ArenaMain::kEventPlayerChanged, platform::Json(),
                                                           platform::net::EventTarget::All);
    });
    // With the members now on different teams, each client's slots hold just itself.
    ASSERT_TRUE(rig.Until([&] { return rig.Slots(0) == std::array<int, 3>{1, -1, -1}; }));
    EXPECT_EQ(rig.Slots(1), (std::array<int, 3>{2, -1, -1}));
    // Republishing puts the member back on team 0 and tells everybody.
    rig.On(1, [](ArenaMain& arena) { arena.UpdateRelayParam(); });
    ASSERT_TRUE(rig.Until([&] { return rig.Slots(0) == std::array<int, 3>{1, 2, -1}; }));
    // Outside the room screen the event changes nothing.
    SetState(rig, ArenaGameState::GameStart);
    rig.With(1, [] {
        platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Team", 1}});
    });
    rig.On(1, [](ArenaMain&) {
        platform::net::MultiplayerClient::Get().SendRoomEvent(ArenaMain::kEventPlayerChanged, platform::Json(),
                                                           platform::net::EventTarget::All);
    });
    // Nothing is expected to change, so there is no condition to wait for; a fixed number of
    // frames passes before the slots are compared.
    rig.Frames(20);
    EXPECT_EQ(rig.Slots(0), (std::array<int, 3>{1, 2, -1}));
}

TEST(ArenaMatchStates, AStageRoomsMasterLeavingSendsEveryoneBackThreeSecondsLater) {
    ArenaRoomRig rig(3);
    ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "1", 1));
    SetState(rig, ArenaGameState::GameStart);
    rig.With(0, [] { platform::net::MultiplayerClient::Get().Disconnect(); });
    ASSERT_TRUE(rig.Until([&] { return rig.Box(1) == Shown("ArenaMasterClientQuit"); }));
    // Taken when the notice first shows, so the wait is measured from there. The bounds of 2.95
    // and 3.2 leave room for the time between frames.
    const double noticed = rig.Rig().Now();
    EXPECT_EQ(rig.Box(2), Shown("ArenaMasterClientQuit"));
    ASSERT_TRUE(rig.Until([&] { return rig.State(1) == static_cast<int>(ArenaGameState::ReturnLobby); }));
    EXPECT_GE(rig.Rig().Now() - noticed, 2.95);
    EXPECT_LE(rig.Rig().Now() - noticed, 3.2);
    // By the time the state is ReturnLobby, the first notice has been replaced by this one.
    EXPECT_EQ(rig.Box(1), Shown("ArenaDisconnect"));
    ASSERT_TRUE(rig.Until([&] { return rig.Scene(1) == "5_MyRoom" && rig.Scene(2) == "5_MyRoom"; }));
}

TEST(ArenaMatchStates, APlayerVersusPlayerRoomOutlivesItsMaster) {
    ArenaRoomRig rig(3);
    ASSERT_TRUE(rig.OpenRoom(StageType::PVP, "Deathmatch", 0));
    SetState(rig, ArenaGameState::GameStart);
    rig.With(0, [] { platform::net::MultiplayerClient::Get().Disconnect(); });
    // Unlike in the stage room, the fight goes on: the next member becomes host, and after the
    // extra frames nobody has a notice or a changed state.
    ASSERT_TRUE(rig.Until([&] { return rig.Client(1).IsRoomHost(); }));
    rig.Frames(300);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(rig.Client(i).InRoom());
        EXPECT_EQ(rig.Box(i), "");
        EXPECT_EQ(rig.State(i), static_cast<int>(ArenaGameState::GameStart));
    }
}

TEST(ArenaMatchStates, MembersMovingDuringARoomChangeAreNotAnnounced) {
    ArenaRoomRig rig(3);
    ASSERT_TRUE(rig.OpenRoom(StageType::WaitingRoom, "3v3Rank", 0));
    // The two clients checked below are marked as changing rooms; the third leaves as an ordinary
    // member would.
    for (int i = 0; i < 2; ++i)
        rig.On(i, [](ArenaMain& arena) { arena.changingRoomState = 1; });
    rig.With(2, [] { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    rig.Frames(30);
    // Matches the part of the line that is the same for each name, so a leave notice for any
    // member would fail the test.
    EXPECT_FALSE(rig.ChatHas(0, "離開了"));
    // Leaving the room for the match room raises no notice.
    rig.With(1, [] { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    ASSERT_TRUE(rig.Until([&] { return !rig.Client(1).InRoom(); }));
    rig.Frames(300);
    EXPECT_EQ(rig.Box(1), "");
    // Leaving the room must not be taken for a lost connection: the client is still connected and
    // shows no box.
    EXPECT_TRUE(rig.Client(1).IsConnected());
    EXPECT_FALSE(rig.ChatHas(0, "離開了"));
}

TEST(ArenaMatchStates, QuitGameStopsTheControllersTasksAndReturnsToTheRoom) {
    ArenaRoomRig rig(2);
    ASSERT_TRUE(rig.OpenRoom(StageType::Stage, "1", 1));
    bool ran = false;
    rig.On(1, [&](ArenaMain& arena) {
        // The flag is passed as a parameter because a coroutine copies its parameters into its own
        // frame. A capture would live in the lambda object, which is gone before the delay ends.
        arena.RunTask([](bool* flag) -> platform::Task {
            co_await platform::DelaySeconds{1};
            *flag = true;
        }(&ran));
        arena.QuitGame();
    });
    ASSERT_TRUE(rig.Until([&] { return rig.State(1) == static_cast<int>(ArenaGameState::ReturnLobby); }));
    EXPECT_EQ(rig.Box(1), Shown("ArenaDisconnect"));
    ASSERT_TRUE(rig.Until([&] { return rig.Scene(1) == "5_MyRoom"; }));
    // The task would have set the flag after one second; QuitGame, called right after it started,
    // has to stop it first.
    EXPECT_FALSE(ran);
    // The member that stayed is told its room went away only when that was its master: it was not.
    EXPECT_EQ(rig.Box(0), "");
}

TEST(ArenaMatchStates, OfflineSinglePlayStartsByItselfWithoutTheRoomScreen) {
    ArenaRoomRig rig(1);
    ASSERT_TRUE(rig.Connected());
    rig.Relay(0, [](RelayManager& m) { m.OfflinePlay("1", 1); });
    // No ready request is sent in this test; OfflinePlay alone leads to the start.
    ASSERT_TRUE(rig.Until([&] { return rig.Started(0); }));
    ASSERT_TRUE(rig.Until([&] { return rig.Test(0).Log().Contains("Referee : Game Warm Up!!!"); }));
    EXPECT_FALSE(rig.Client(0).CurrentRoom()->IsOpen());
    EXPECT_FALSE(rig.Client(0).CurrentRoom()->IsVisible());
    // No joining line is written either, since the room screen is skipped.
    EXPECT_EQ(rig.Chat(0), "");
    rig.On(0, [](ArenaMain& arena) {
        EXPECT_FALSE(arena.gameRoomPanel->ActiveSelf());
        EXPECT_EQ(ChatManager::GetInstance()->OnlineStatus(), ChatManager::kStatusPlaying);
    });
    EXPECT_EQ(RelayManager::stageArea(), "1");
}

TEST(ArenaMatchStates, WithoutAConnectionTheSceneGoesBackToTheRoom) {
    ArenaRoomRig rig(1);
    rig.With(0, [] {
        // The scene is loaded after the connection is dropped, so its controller starts without
        // one and has to turn back by itself.
        platform::net::MultiplayerClient::Get().Disconnect();
        platform::Scenes().LoadScene(RelayManager::kArenaScene);
    });
    ASSERT_TRUE(rig.Until([&] { return rig.Box(0) == Shown("ArenaDisconnect"); }));
    ASSERT_TRUE(rig.Until([&] { return rig.Scene(0) == "5_MyRoom"; }));
}

}  // namespace
