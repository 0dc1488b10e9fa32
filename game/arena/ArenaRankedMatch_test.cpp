// The start request and ranked matchmaking with several client engines on one realtime service and the
// stand-in game server: readiness, the master's checks, pairing and the room change, a lone team, a
// cancellation and a time-out with the way back to the waiting room.
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/NPCData.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/ServerTestBed.h"
#include "game/testing/StandInPlayers.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "tools/game_server/BattleFunctions.h"
#include "tools/game_server/GameFunctions.h"

namespace {

using game::testing::ArenaRoomRig;
using StageType = RelayManager::StageType;

// Builds the settings as a JSON array. timeOut is pasted in as raw text just before the closing
// bracket, so it must be empty or begin with its own comma, as the entry in kLongTimeOut does.
std::string Settings(const std::string& timeOut) {
    return R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
           R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3})" +
           timeOut + "]";
}
const std::string kLongTimeOut = Settings(R"(,{"key":"arenaChangingRoomTimeOut","content":60})");
// Leaves the arenaChangingRoomTimeOut entry out altogether, for the one test that wants an
// incomplete match room to give up early.
const std::string kNoTimeOut = Settings("");

// Expected text on screen is the key itself in double quotes: Shown("ArenaNotAllReady") is
// "ArenaNotAllReady" with the quotes included.
std::string Shown(const char* captionKey) {
    return std::string("\"") + captionKey + "\"";
}

// Client engines whose players have accounts on the stand-in game server.
class RankedTest : public ::testing::Test {
protected:
    // The server functions are registered before any client exists, and the accounts are added
    // only once all clients are connected.
    void Make(int clients, const std::string& settings) {
        auto registered = RegisterGameFunctions(server, ServerTestBed::FixtureTables());
        ASSERT_TRUE(registered) << registered.error();
        rig = std::make_unique<ArenaRoomRig>(clients, "", settings.c_str());
        ASSERT_TRUE(rig->Connected());
        for (int i = 0; i < clients; ++i) {
            // Names count from 1 and client indexes from 0, so client 1 is "P2" and client 2 is
            // "P3" in the chat lines checked later.
            const std::string device = "device-P" + std::to_string(i + 1);
            const StandInPlayers::Ids ids = StandInPlayers::Add(server, device, "P" + std::to_string(i + 1));
            const std::string& uid = ids.uid;
            rig->With(i, [&] {
                StandInPlayers::PlayAs(server, ids, device);
                // Each client gets this one row. Its prefabName is the model name that the
                // lone-team test counts in the logs.
                ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(
                    R"([{"id": 9900002, "team": 1, "prefabName": "NoSuchModel", "maxHP": 100}])"));
            });
            uids.push_back(uid);
        }
    }
    ArenaRoomRig& R() { return *rig; }
    // Gives the condition up to 60 seconds. The tests wrap it in ASSERT_TRUE, so a condition that
    // never holds ends the test before later lines run on a wrong state.
    bool Until(const std::function<bool()>& f) { return rig->UntilReal(f, std::chrono::seconds(60)); }
    // Every other member of the room readies; then its master presses start.
    void ReadyAndStart(const std::vector<int>& room) {
        // room[0] must be the master. The same call toggles readiness on a member and starts the
        // game on the master; a room of one skips this loop.
        for (size_t k = 1; k < room.size(); ++k)
            R().On(room[k], [](ArenaMain& a) { a.RequestGameStart(); });
        // Lets the members' readiness travel to the master, which checks it at the moment it
        // presses start.
        R().Frames(20);
        R().On(room[0], [](ArenaMain& a) { a.RequestGameStart(); });
    }
    // Gives -1 when the property was never set, so a missing team cannot pass for team 0.
    int Team(int i) {
        int32_t team = -1;
        R().Client(i).LocalPlayer().TryGetProperty("Team", team);
        return team;
    }
    // Counts the line rather than looking for it, so that a second warm-up on the same client
    // shows as 2.
    int WarmUps(int i) { return R().Test(i).Log().Count("Game Warm Up!!!"); }

    GameServer server;
    // Declared after the server and therefore destroyed before it, so the clients go away while
    // the server still exists.
    std::unique_ptr<ArenaRoomRig> rig;
    std::vector<std::string> uids;
};

TEST_F(RankedTest, TheMastersChecksStopTheStartWithOneChatLine) {
    Make(3, kLongTimeOut);
    ASSERT_TRUE(R().OpenRoom(StageType::PVPCustom, "VIPSinger", 0));
    auto set = [&](int i, platform::Json props) {
        R().With(i, [&] { platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(props); });
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string line;
    };
    // The cases build on each other and cannot be reordered, as each changes only part of what the
    // last one left. First all three are in team 0, so team 1 is empty. Then clients 1 and 2 join
    // team 1, both with Class 4. Then client 2 changes to Class 1, which leaves team 0 as the side
    // without a singer. Last, client 0 takes Class 4 and only readiness is lacking.
    const Case cases[] = {
        {"a team without players",
         [&] {
             set(0, {{"Team", 0}}), set(1, {{"Team", 0}}), set(2, {{"Team", 0}});
         },
         Shown("ArenaTeamHasNoOne")},
        {"two singers in a team",
         [&] {
             set(1, {{"Team", 1}, {"Class", 4}}), set(2, {{"Team", 1}, {"Class", 4}});
         },
         Shown("ArenaOnlyOneSinger")},
        {"a team without its singer",
         [&] {
             set(2, {{"Team", 1}, {"Class", 1}});
         },
         Shown("ArenaNeedOneSinger")},
        {"a member not ready",
         [&] {
             set(0, {{"Class", 4}});
         },
         "P2" + Shown("ArenaNotAllReady")},
    };
    for (const Case& c : cases) {
        c.arrange();
        // The properties are set on three different clients; these frames bring them to the master
        // before it checks.
        R().Frames(20);
        R().On(0, [](ArenaMain& a) { a.RequestGameStart(); });
        EXPECT_TRUE(R().ChatHas(0, c.line)) << c.what << ": " << R().Chat(0);
        // A refused start must leave the room open; the accepted one further down closes and hides
        // it.
        EXPECT_TRUE(R().Client(0).CurrentRoom()->IsOpen()) << c.what;
    }
    // Readiness toggles on the members; the master's own is never asked.
    R().On(1, [](ArenaMain& a) { a.RequestGameStart(); });
    R().On(2, [](ArenaMain& a) { a.RequestGameStart(); });
    // The last member's ready line on the master's side is the sign that the start will no longer
    // be refused.
    ASSERT_TRUE(R().Until([&] { return R().ChatHas(0, "P3 準備出擊。"); }));
    R().On(0, [](ArenaMain& a) { a.RequestGameStart(); });
    EXPECT_TRUE(R().Test(0).Log().Contains("Referee : Game Warm Up!!!"));
    EXPECT_FALSE(R().Client(0).CurrentRoom()->IsOpen());
    EXPECT_FALSE(R().Client(0).CurrentRoom()->IsVisible());
    // The members hear of the warm-up over the network, so theirs is waited for while the master's
    // is checked straight after its press.
    ASSERT_TRUE(R().Until([&] { return WarmUps(1) == 1 && WarmUps(2) == 1; }));
}

TEST_F(RankedTest, TwoWaitingRoomsArePairedChangeRoomsAndWarmUpOnceWhenTheMatchRoomIsFull) {
    Make(4, kLongTimeOut);
    ASSERT_TRUE(R().OpenRoomOf({0, 1}, StageType::WaitingRoom, "2v2Rank", 0));
    ASSERT_TRUE(R().OpenRoomOf({2, 3}, StageType::WaitingRoom, "2v2Rank", 0));
    const std::string waitingA = R().RoomName(0), waitingB = R().RoomName(2);
    ReadyAndStart({0, 1});
    // Waits on the member, not the master, so the whole first room is in matchmaking before the
    // second room starts. The team numbers checked at the end depend on this order.
    ASSERT_TRUE(Until([&] { return R().State(1) == static_cast<int>(ArenaGameState::MatchMaking); }));
    EXPECT_EQ(R().Box(1), Shown("ArenaWaitingForMatch"));
    ReadyAndStart({2, 3});
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < 4; ++i)
            if (R().RoomName(i) != "pvproom-1" || WarmUps(i) != 1) return false;
        return true;
    }));
    // Extra frames after the match room is full, so that a late second warm-up would raise a count
    // to 2 and fail below.
    R().Frames(60);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(WarmUps(i), 1) << "client " << i;
        EXPECT_EQ(R().Scene(i), "20_Arena");
        R().On(i, [&](ArenaMain& a) {
            EXPECT_EQ(a.changingRoomState, 0);
            // After the change this still holds the waiting room's name, not the match room's; it
            // is the way back.
            EXPECT_EQ(a.changingRoomName, i < 2 ? waitingA : waitingB);
        });
    }
    // The earlier sign-up is team 0.
    EXPECT_EQ(Team(0), 0);
    EXPECT_EQ(Team(1), 0);
    EXPECT_EQ(Team(2), 1);
    EXPECT_EQ(Team(3), 1);
    EXPECT_FALSE(R().Client(0).CurrentRoom()->IsVisible());
}

// Sets the room-change fields by hand instead of going through matchmaking. Three members are
// expected and two are present; the master leaves, so two are expected and one is present, and
// nothing may start. When client 2 joins, two of two are there and the new master warms up.
TEST_F(RankedTest, AMatchRoomWhoseMasterLeavesBeforeItFillsWarmsUpOnceOnItsNewMaster) {
    Make(3, kLongTimeOut);
    ASSERT_TRUE(R().OpenRoomOf({0, 1}, StageType::PVP, "2v2Rank", 0));
    // Two of the three expected members are in the match room.
    for (int i = 0; i < 2; ++i)
        R().On(i, [](ArenaMain& a) {
            a.changingRoomState = 2;
            a.changingRoomPeople = 3;
        });
    R().With(0, [] { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    ASSERT_TRUE(R().Until([&] { return R().Client(1).IsRoomHost(); }));
    R().On(1, [](ArenaMain& a) { EXPECT_EQ(a.changingRoomPeople, 2); });
    // One of two expected members is present at this point, so taking over as master must not
    // start the match by itself.
    EXPECT_EQ(WarmUps(1), 0);
    const std::string match = R().RoomName(1);
    R().Relay(2, [&](RelayManager& m) { m.JoinRoom(match); });
    ASSERT_TRUE(Until([&] { return WarmUps(1) == 1 && WarmUps(2) == 1; }));
    R().Frames(60);
    EXPECT_EQ(WarmUps(1), 1);
    EXPECT_EQ(WarmUps(2), 1);
    R().On(1, [](ArenaMain& a) { EXPECT_EQ(a.changingRoomState, 0); });
}

TEST_F(RankedTest, ALoneTeamPlaysInAHalfSizeRoomAgainstComputerOpponents) {
    Make(2, kLongTimeOut);
    // Has to be set before the sign-up below. The room then expects 2 people instead of the 4 of a
    // full 2v2.
    server.WithWorld([](GameWorld& world) { world.Part<BattleWorld>().pairLoneTeams = true; });
    ASSERT_TRUE(R().OpenRoomOf({0, 1}, StageType::WaitingRoom, "2v2Rank", 0));
    ReadyAndStart({0, 1});
    ASSERT_TRUE(Until([&] { return WarmUps(0) == 1 && WarmUps(1) == 1; }));
    EXPECT_EQ(R().RoomName(0), R().RoomName(1));
    R().On(0, [](ArenaMain& a) { EXPECT_EQ(a.changingRoomPeople, 2); });
    // The match room's master sends two stand-ins, which every client tries to build.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(R().Test(i).Log().Count("Arena_SpawnNPC: no model \"NoSuchModel\""), 2) << "client " << i;
}

TEST_F(RankedTest, AMemberLeavingDuringMatchmakingCancelsTheSignUp) {
    Make(3, kLongTimeOut);
    ASSERT_TRUE(R().OpenRoomOf({0, 1, 2}, StageType::WaitingRoom, "3v3Rank", 0));
    ReadyAndStart({0, 1, 2});
    // Client 2 is the one about to leave, so the test first makes sure that matchmaking has
    // reached it.
    ASSERT_TRUE(Until([&] { return R().State(2) == static_cast<int>(ArenaGameState::MatchMaking); }));
    R().With(2, [] { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    ASSERT_TRUE(Until([&] {
        return R().State(0) == static_cast<int>(ArenaGameState::Waiting) &&
               R().State(1) == static_cast<int>(ArenaGameState::Waiting);
    }));
    // The member is told in the message box, while the chat line is checked on the master.
    EXPECT_TRUE(R().Box(1).find("ArenaSomeoneCancelMatch") != std::string::npos) << R().Box(1);
    EXPECT_TRUE(R().ChatHas(0, Shown("ArenaSomeoneCancelMatch")));
    // The room stays closed; the sign-up is gone on the server.
    EXPECT_FALSE(R().Client(0).CurrentRoom()->IsOpen());
    // Reads the server's own world, which shows that the cancellation arrived there and did not
    // just reset the clients.
    EXPECT_TRUE(server.WithWorld([](GameWorld& world) { return world.Part<BattleWorld>().teams.empty(); }));
}

TEST_F(RankedTest, AnIncompleteMatchRoomTimesOutAndEveryoneGoesBackToTheWaitingRoom) {
    Make(2, kNoTimeOut);
    ASSERT_TRUE(R().OpenRoomOf({0}, StageType::WaitingRoom, "2v2Rank", 0));
    ASSERT_TRUE(R().OpenRoomOf({1}, StageType::WaitingRoom, "2v2Rank", 0));
    // Noted before matchmaking moves anyone, because each client must return to its own room and
    // not merely to some waiting room.
    const std::string waiting0 = R().RoomName(0), waiting1 = R().RoomName(1);
    ReadyAndStart({0});
    ReadyAndStart({1});
    // Paired, two of the four the room expects arrive, and its master gives up at the first check.
    ASSERT_TRUE(Until([&] { return server.CallCount("ExitPvP") == 2; }));
    for (const auto& call : server.Calls()) {
        if (call.function != "ExitPvP") continue;
        EXPECT_NE(call.paramText.find(R"("result":-2)"), std::string::npos);
    }
    ASSERT_TRUE(Until([&] { return R().RoomName(0) == waiting0 && R().RoomName(1) == waiting1; }));
    ASSERT_TRUE(Until([&] {
        bool fresh = true;
        for (int i = 0; i < 2; ++i)
            R().With(i, [&] {
                // The instance can be null while a scene is changing, so a null counts as not
                // ready yet and the poll goes on.
                ArenaMain* a = ArenaMain::Instance();
                fresh = fresh && a && a->changingRoomState == 0 && a->pvpResult == 1;
            });
        return fresh;
    }));
    // The match room never filled, so no warm-up may have run on the way there or back.
    EXPECT_EQ(WarmUps(0), 0);
    EXPECT_EQ(Team(0), 0);
}

TEST_F(RankedTest, EnteringAStageAsksTheServerWhoseRefusalInformsOnlineAndQuitsOffline) {
    Make(1, kLongTimeOut);
    ASSERT_TRUE(R().OpenRoom(StageType::Stage, "8000001", 1));
    R().On(0, [](ArenaMain& a) { a.RequestGameStart(); });
    // Checked right after the press, while the server's answer is still to come; the warm-up
    // follows only once it has arrived.
    EXPECT_EQ(R().Box(0), Shown("ArenaRequestGameStart"));
    ASSERT_TRUE(Until([&] { return WarmUps(0) == 1; }));
    EXPECT_EQ(server.CallCount("EnterBattle"), 1);
    R().With(0, [] { EXPECT_TRUE(ClientData::instance().enterBattleResult.has_value()); });

    // A stage the server does not know: the reply's text is shown, and online nothing further happens.
    R().With(0, [] { platform::net::MultiplayerClient::Get().LeaveRoom(); });
    // The client must be back in the lobby before it can open the next room.
    ASSERT_TRUE(Until([&] { return R().Client(0).InLobby(); }));
    // Same stage as before, but with 99 in place of 1, which the server refuses.
    ASSERT_TRUE(R().OpenRoom(StageType::Stage, "8000001", 99));
    R().On(0, [](ArenaMain& a) { a.RequestGameStart(); });
    ASSERT_TRUE(Until([&] { return R().Box(0) == Shown("no such stage"); }));
    R().On(0, [](ArenaMain& a) { a.msgBoxPanel->CancelCallback(); });
    R().Frames(30);
    EXPECT_TRUE(R().Client(0).InRoom());
    // Still 1 from the accepted start above: neither the refusal nor its button led to a second
    // warm-up.
    EXPECT_EQ(WarmUps(0), 1);

    // Offline the same refusal's button leaves the battle.
    R().Relay(0, [](RelayManager& m) { m.OfflinePlay("8000001", 99); });
    // The online refusal showed the same text, so the text alone could be a leftover; offline mode
    // is tested with it.
    ASSERT_TRUE(Until([&] { return R().Client(0).OfflineMode() && R().Box(0) == Shown("no such stage"); }));
    R().On(0, [](ArenaMain& a) { a.msgBoxPanel->CancelCallback(); });
    ASSERT_TRUE(Until([&] { return R().Scene(0) == "5_MyRoom"; }));
}

}  // namespace
