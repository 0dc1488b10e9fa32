/*
 * Drives the realtime manager on one or more client engines and checks what a player would notice:
 * the room entered, the scene, the box text and the published properties. Most tests build their
 * engines with Make, bring them into the default lobby with InitAll, issue a call through On and
 * then step frames with Until, since results arrive over later frames. Singletons belong to the
 * current engine, so code that touches them must run inside On or With. Some tests work on plain
 * values or build a rig of their own, and the last ones put a game server or a network transport
 * behind the same calls.
 */
#include "game/realtime/RelayManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "game/arena/ArenaMain.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/WeaponData.h"
#include "game/lobby/LobbyMain.h"
#include "game/realtime/LobbyNetwork.h"
#include "game/services/BuiltInResources.h"
#include "game/services/SceneList.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/TextLabel.h"
#include "tools/game_server/GameServer.h"
#include "tools/realtime_server/RealtimeServer.h"

namespace {

using platform::Json;
using platform::net::ClientState;
using platform::net::MultiplayerClient;
using platform::testing::MultiplayerRig;
using StageType = RelayManager::StageType;

// Without a caption file a caption reads as its key in quotes.
std::string Shown(const char* captionKey) {
    return std::string("\"") + captionKey + "\"";
}

// Reads the current engine's scenes, so call it inside With. The empty text before a first scene
// simply fails the comparison, and a waiting test goes on stepping.
std::string ActiveScene() {
    const platform::Scene* scene = platform::Scenes().GetActiveScene();
    return scene ? scene->Name() : "";
}

// The five social rooms set here are why the room status test expects a report with five entries.
constexpr const char* kLobbySettings =
    R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
    R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3}])";
// Over a real transport the frames run on while packets travel: a time-out of engine time must not be
// what a slow machine's loopback reaches first.
constexpr const char* kNetworkSettings =
    R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
    R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":600}])";

// Client engines with the player cache, the settings and a persistent manager each.
class RelayTest : public ::testing::Test {
protected:
    // Builds a new rig on each call, so a test may call it twice to start over with new engines.
    // An empty address picks the rig's default transport. Without an application ID the client
    // information exists but its ID stays unset.
    void Make(int clients, const char* settings = kLobbySettings, bool withAppId = true,
              const std::string& enetAddress = "") {
        rig = enetAddress.empty() ? std::make_unique<MultiplayerRig>(clients)
                                  : std::make_unique<MultiplayerRig>(clients, enetAddress);
        // Scenes, player data and settings are in place before the manager is made, because its
        // calls read them.
        for (int i = 0; i < clients; ++i)
            rig->With(i, [&] {
                platform::Engine& engine = *platform::Engine::Current();
                RegisterBuiltInResources(engine);
                SceneList::RegisterScenes(engine.Scenes());
                ClientData& data = ClientData::instance();
                data.clientInfo.emplace();
                if (withAppId) data.clientInfo->RelayRealtimeAppID = MultiplayerRig::kAppId;
                // Engines count from 0 and players from 1: engine 0 is "uid1", named "P1".
                data.UID = "uid" + std::to_string(i + 1);
                data.serviceToken = platform::testing::MultiplayerRig::Token(data.UID);
                data.userdata.emplace();
                data.userdata->name = "P" + std::to_string(i + 1);
                // A failed assertion leaves only this lambda, so that engine would be left without
                // a manager while the loop carries on.
                ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(settings));
                RelayManager::EnsureInstance();
                // One frame lets the new manager start before a test calls it.
                engine.Step();
            });
    }
    // Runs fn with engine i current and the manager at hand.
    void On(int i, const std::function<void(RelayManager&)>& fn) {
        // Dereferences the manager unchecked, so Make must have run first.
        rig->With(i, [&] { fn(*RelayManager::GetInstance()); });
    }
    MultiplayerClient& C(int i) { return rig->Client(i); }
    // The limit on rounds turns a result that never comes into a failed assertion instead of an
    // endless test.
    bool Until(const std::function<bool()>& f, int rounds = 2000) { return rig->StepUntil(f, rounds); }
    // The message of engine i's manager box while it is shown, else "".
    std::string Box(int i) {
        std::string text;
        On(i, [&](RelayManager& m) {
            MsgBoxPanel* box = m.msgBoxPanel.Get();
            if (box && box->Object().ActiveInHierarchy() && box->Message) text = box->Message->Text();
        });
        return text;
    }
    // Every client starts before the first wait, so they connect side by side. The wait ends only
    // when all of them are in a lobby in the same round.
    void InitAll() {
        for (int i = 0; i < rig->Count(); ++i)
            On(i, [](RelayManager& m) { m.Init(); });
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < rig->Count(); ++i)
                if (!C(i).InLobby()) return false;
            return true;
        }));
    }
    // Empty outside a room, so tests can poll for a name while a client is between two rooms.
    std::string RoomOf(int i) { return C(i).CurrentRoom() ? C(i).CurrentRoom()->Name() : ""; }

    std::unique_ptr<MultiplayerRig> rig;
};

TEST_F(RelayTest, InitWithoutAnApplicationIdShowsTheFailureAndLeavesTheClientAlone) {
    Make(1, kLobbySettings, false);
    On(0, [](RelayManager& m) {
        // Stale values are planted so that the checks below prove Init resets them even when it
        // can't connect.
        RelayManager::stageType() = StageType::Stage;
        m.currentLobbyName = "Lobby2";
        m.Init();
        EXPECT_EQ(RelayManager::stageType(), StageType::None);
        EXPECT_EQ(m.currentLobbyName, "");
    });
    // A few frames give an unwanted connection attempt time to show in the client state.
    rig->StepFrames(5);
    EXPECT_EQ(C(0).State(), ClientState::PeerCreated);
    EXPECT_EQ(Box(0), Shown("FailedConnectRelay"));
}

TEST_F(RelayTest, InitConnectsJoinsTheDefaultLobbyAndPublishesThePlayer) {
    Make(1);
    InitAll();
    EXPECT_EQ(C(0).CurrentLobby().name, "Lobby");
    EXPECT_EQ(C(0).NickName(), "P1");
    const auto& local = C(0).LocalPlayer();
    std::string uid;
    // Starts as true, so the false checked below must have come from the published property.
    bool ready = true;
    std::vector<int> passives;
    EXPECT_TRUE(local.TryGetProperty("UID", uid));
    EXPECT_EQ(uid, "uid1");
    EXPECT_TRUE(local.TryGetProperty("Ready", ready));
    EXPECT_FALSE(ready);
    EXPECT_TRUE(local.TryGetProperty("PSkill", passives));
    // The passive list has a fixed length of 60, even for this player, who wears nothing.
    EXPECT_EQ(passives.size(), 60u);
}

TEST_F(RelayTest, SocialRoomMovesLeaveFirstAndJoinOnlyBackInTheLobby) {
    Make(2);
    InitAll();
    // The returned value only says that the move was accepted. The room itself is entered some
    // frames later, hence the wait that follows.
    On(0, [](RelayManager& m) { EXPECT_TRUE(m.GoLobby("Lobby3", false)); });
    ASSERT_TRUE(Until([&] { return RoomOf(0) == "Lobby3"; }));
    On(0, [](RelayManager& m) {
        EXPECT_EQ(m.currentLobbyName, "Lobby3");
        EXPECT_EQ(RelayManager::stageType(), StageType::Lobby);
        // The player already stands in "Lobby3", so asking for it again is refused. The next call
        // names another room and is accepted, with the leave done on the way.
        EXPECT_FALSE(m.GoLobby("Lobby3", false));
        EXPECT_TRUE(m.GoLobby("Lobby4", false));
    });
    ASSERT_TRUE(Until([&] { return RoomOf(0) == "Lobby4"; }));
    On(0, [](RelayManager& m) { EXPECT_EQ(m.currentLobbyName, "Lobby4"); });

    // The second player is sent to the listed room with space, or to the first unlisted number.
    On(1, [](RelayManager& m) { m.RandomJoinLobby(); });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == "Lobby4"; }));
}

TEST_F(RelayTest, RandomJoinLobbySkipsFullRoomsAndFailsWhenAllAreListed) {
    // Two places a room and none kept free.
    Make(3, R"([{"key":"lobbyMaxPlayer","content":1},{"key":"lobbyRoomMaxCount","content":2},)"
            R"({"key":"lobbyJoinThreshold","content":0},{"key":"relayManagerTimeOut","content":3}])");
    InitAll();
    On(0, [](RelayManager& m) { m.GoLobby("Lobby1", false); });
    ASSERT_TRUE(Until([&] { return RoomOf(0) == "Lobby1"; }));
    // The second client must have received the list before it chooses. With an empty list "Lobby1"
    // would look unlisted and be picked.
    ASSERT_TRUE(Until([&] { return !C(1).RoomList().empty(); }));
    On(1, [](RelayManager& m) { m.RandomJoinLobby(); });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == "Lobby2"; }));
    // Now both allowed numbers are listed and full, so no room is left for the third client.
    ASSERT_TRUE(Until([&] { return C(2).RoomList().size() == 2; }));
    On(2, [](RelayManager& m) { m.RandomJoinLobby(); });
    // The refusal needs no answer from the service, so a few frames are enough to see the box.
    rig->StepFrames(3);
    EXPECT_EQ(Box(2), Shown("RandomJoinLobbyFailed"));
    EXPECT_EQ(RoomOf(2), "");
}

TEST(RelayRoomStatus, CountsOnlyRoomsNamedLobbyWithANumberInRange) {
    using platform::net::RoomInfo;
    // Each row is a name, a player count and a capacity. "Lobby5" appears twice to show what
    // happens with a repeated name.
    std::vector<RoomInfo> rooms = {{"Lobby2", 4, 20}, {"Lobby9", 3, 20}, {"LobbyAB", 1, 20},
                                   {"Lobby0", 5, 20}, {"Lobby", 1, 20},  {"123456", 2, 3},
                                   {"Lobby5", 1, 20}, {"Lobby5", 7, 20}};
    // "Lobby2" fills the second entry with 4. "Lobby9" and "Lobby0" fall outside 1 to 5, and the
    // names without a number don't count. The later "Lobby5" row replaces the earlier one, giving
    // 7 and not 8.
    EXPECT_EQ(ServerAPI::RoomCounts(RelayManager::ListedSocialRooms(rooms, 5), 5),
              (std::vector<int>{0, 4, 0, 0, 7}));
    // When no room qualifies the result is empty rather than a row of zeros.
    EXPECT_TRUE(RelayManager::ListedSocialRooms({{"123456", 2, 3}, {"LobbyAB", 1, 20}}, 5).empty());
    // A missing setting (-1) reports nothing.
    EXPECT_TRUE(RelayManager::ListedSocialRooms(rooms, -1).empty());
}

TEST_F(RelayTest, ConnectionFailuresRetryThreeTimesThenGiveUp) {
    Make(1);
    // Nothing answers at this address, so each attempt fails. It must be set before Init, which
    // starts connecting.
    C(0).Settings().server = "local:nowhere";
    On(0, [](RelayManager& m) { m.Init(); });
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Waiting for each count in turn shows that no attempt is skipped and that the box offers
        // the reconnect every time.
        ASSERT_TRUE(Until([&] {
            int tries = 0;
            On(0, [&](RelayManager& m) { tries = m.RetryTime; });
            return tries == attempt;
        }));
        EXPECT_EQ(Box(0), Shown("ReconnectToRelay"));
    }
    // The fourth failure passes the limit of three retries, so the count reads 4 and the box
    // changes to the final message.
    ASSERT_TRUE(Until(
        [&] {
            int tries = 0;
            On(0, [&](RelayManager& m) { tries = m.RetryTime; });
            return tries == 4;
        },
        400));
    EXPECT_EQ(Box(0), Shown("FailedConnectRelay"));
    // Many more frames with the count unchanged show that trying has really stopped.
    rig->StepFrames(200);
    On(0, [](RelayManager& m) { EXPECT_EQ(m.RetryTime, 4); });
}

TEST_F(RelayTest, RoomOptionsNamesAndFiltersByKind) {
    auto stage = RelayManager::CreateRequest(StageType::Stage, "4", 12);
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->options.maxPlayers, 3);
    // The stage number is compared as a number and the area as text, the types StageFilter relies
    // on.
    EXPECT_EQ(stage->options.customRoomProperties, (Json{{"C0", "4"}, {"C1", 12}}));
    EXPECT_EQ(stage->lobby.name, "StageLobby");
    struct WaitCase {
        const char* area;
        int max;
    };
    // The unknown area "x" falls through to the same size as "3v3Rank".
    for (auto [area, max] :
         {WaitCase{"1v1Rank", 1}, WaitCase{"2v2Rank", 2}, WaitCase{"3v3Rank", 3}, WaitCase{"x", 3}}) {
        auto waiting = RelayManager::CreateRequest(StageType::WaitingRoom, area, 0);
        EXPECT_EQ(waiting->options.maxPlayers, max) << area;
        EXPECT_EQ(waiting->lobby.name, "WaitingRoom");
    }
    EXPECT_EQ(RelayManager::CreateRequest(StageType::PVPCustom, "VIPSinger", 0)->options.maxPlayers, 9);
    // A social room isn't made from a battle room request, so the result is empty.
    EXPECT_FALSE(RelayManager::CreateRequest(StageType::Lobby, "", 0));

    auto toWaiting = RelayManager::ChangeRequest(StageType::WaitingRoom, "1v1Rank");
    EXPECT_EQ(toWaiting.options.maxPlayers, 1);
    EXPECT_EQ(toWaiting.options.customRoomProperties, (Json{{"C0", "1v1Rank"}}));
    EXPECT_EQ(toWaiting.lobby.name, "WaitingRoom");
    // One player a side makes a match room of 2, twice the waiting room above.
    auto toMatch = RelayManager::ChangeRequest(StageType::PVP, "1v1Rank");
    EXPECT_EQ(toMatch.options.maxPlayers, 2);
    EXPECT_TRUE(toMatch.options.customRoomProperties.empty());
    EXPECT_EQ(toMatch.lobby.name, "RankLobby");
    // An empty area has no rank, so the size falls back to 6.
    EXPECT_EQ(RelayManager::ChangeRequest(StageType::PVP, "").options.maxPlayers, 6);

    EXPECT_EQ(RelayManager::StageFilter("1", 3), "C0 = \"1\" AND C1 = 3");
    EXPECT_EQ(RelayManager::AreaFilter("Deathmatch"), "C0 = \"Deathmatch\"");
}

TEST_F(RelayTest, AStageRoomIsCreatedWithItsPropertiesAndFoundByTheExactFilter) {
    Make(3);
    InitAll();
    On(0, [](RelayManager& m) { m.CreateRoom(StageType::Stage, "4", 12, 0); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    const std::string name = RoomOf(0);
    // Type 0 draws digits padded with zeros, so even a small number has six characters.
    ASSERT_EQ(name.size(), 6u);
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }));
    // RoomCreated sends these properties after the room is entered, so being in the room doesn't
    // yet mean they are there.
    ASSERT_TRUE(Until([&] { return C(0).CurrentRoom()->CustomProperties().contains("StageType"); }));
    EXPECT_EQ(C(0).CurrentRoom()->CustomProperties()["StageArea"], "4");
    EXPECT_EQ(C(0).CurrentRoom()->CustomProperties()["StageID"], 12);
    EXPECT_EQ(C(0).CurrentRoom()->MaxPlayers(), 3);
    ASSERT_TRUE(Until([&] {
        bool arena = false;
        rig->With(0, [&] { arena = ActiveScene() == "20_Arena"; });
        return arena;
    }));

    // Another player searching that stage finds the room; one searching another stage does not.
    On(1, [](RelayManager& m) { m.RandomJoinRoom(StageType::Stage, "4", 12); });
    // Only the stage number differs, 13 against 12, so a search that ignored C1 would wrongly find
    // the room.
    On(2, [](RelayManager& m) { m.RandomJoinRoom(StageType::Stage, "4", 13); });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == name; }));
    ASSERT_TRUE(Until([&] { return Box(2) == Shown("RandomJoinRoomFailed"); }));
    // Both values are read with the joiner's engine current; they are the ones RandomJoinRoom
    // stored for its search.
    On(1, [](RelayManager&) {
        EXPECT_EQ(RelayManager::stageArea(), "4");
        EXPECT_EQ(RelayManager::stageID(), 12);
    });
    // The joiner loads the arena with the room.
    ASSERT_TRUE(Until([&] {
        bool arena = false;
        rig->With(1, [&] { arena = ActiveScene() == "20_Arena"; });
        return arena;
    }));
}

TEST_F(RelayTest, JoinsByNameIgnoreSocialRoomsAndRefusalsShowTheirBox) {
    Make(1);
    InitAll();
    On(0, [](RelayManager& m) {
        // Both calls return before showing a notice or starting a leave, so the box stays empty
        // and the client stays out of rooms.
        m.JoinRoom("Lobby2");
        RelayManager::ChangeRoom("Lobby2", StageType::PVP);
    });
    rig->StepFrames(5);
    EXPECT_EQ(Box(0), "");
    EXPECT_FALSE(C(0).InRoom());
    On(0, [](RelayManager& m) { m.JoinRoom("ABCDEF"); });
    // The notice appears inside the call itself, before any answer, so it can be checked without
    // stepping.
    EXPECT_EQ(Box(0), Shown("WaitingForJoinRoom"));
    // No room has this name, and the refusal replaces the waiting notice with the failure message.
    ASSERT_TRUE(Until([&] { return Box(0) == Shown("JoinRoomFailed"); }));
}

TEST_F(RelayTest, ALeaveThatOutlastsTheTimeOutReturnsToTheRoomScene) {
    // A time-out of 0 makes LeaveRoom give up on its first pass with elapsed time, long before the
    // service can confirm the leave.
    Make(1, R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
            R"({"key":"relayManagerTimeOut","content":0}])");
    InitAll();
    // The client must be in a room first; otherwise LeaveRoom would succeed at once and the
    // time-out would never be tested.
    On(0, [](RelayManager& m) { m.GoLobby("Lobby1", false); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    On(0, [](RelayManager& m) { m.CreateRoom(StageType::Stage, "1", 1, 0); });
    ASSERT_TRUE(Until([&] {
        bool room = false;
        // This is the scene the player is sent back to when _CreateRoom gives up on the leave.
        rig->With(0, [&] { room = ActiveScene() == "5_MyRoom"; });
        return room;
    }));
}

TEST_F(RelayTest, SinglePlayGoesOfflineWithoutReconnectingAndOpensTheArena) {
    Make(1);
    InitAll();
    On(0, [](RelayManager& m) { m.OfflinePlay("2", 7); });
    rig->StepFrames(10);
    EXPECT_TRUE(C(0).InLobby()) << platform::net::ClientStateName(C(0).State());  // the first 0.5 s
    // Covers the rest of the delay, the leave check, the disconnect and the creation of the
    // offline room.
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    EXPECT_TRUE(C(0).OfflineMode());
    const std::string name = RoomOf(0);
    ASSERT_EQ(name.rfind("KX2017-uid1-", 0), 0u) << name;
    // The prefix checked above is 12 characters long, so the number starts at index 12. It can't
    // reach 99 because the upper bound of the draw is exclusive.
    const int n = std::stoi(name.substr(12));
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 98);
    EXPECT_EQ(C(0).CurrentRoom()->MaxPlayers(), 1);
    On(0, [](RelayManager& m) { EXPECT_TRUE(m.isSinglePlay); });
    ASSERT_TRUE(Until([&] {
        bool arena = false;
        rig->With(0, [&] { arena = ActiveScene() == "20_Arena"; });
        return arena;
    }));
    // Once the arena is open the loading box must no longer be covering it.
    EXPECT_NE(Box(0), Shown("Loading"));
}

TEST_F(RelayTest, FriendStatusIsAskedOutsideRoomsAndAnsweredAtOnceInside) {
    Make(2);
    InitAll();
    int calls = 0;
    On(0, [&](RelayManager& m) { m.CheckUserStatus({"uid2"}, [&] { ++calls; }); });
    // Outside a room the answer has to come from the service, so the callback arrives over later
    // frames.
    ASSERT_TRUE(Until([&] { return calls == 1; }));
    ASSERT_EQ(C(0).FriendList().size(), 1u);
    // The second engine logged in as "uid2" in InitAll, which is why that friend shows as online.
    EXPECT_TRUE(C(0).FriendList()[0].isOnline);
    On(0, [](RelayManager& m) { m.GoLobby("Lobby1", false); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    int inRoom = 0;
    On(0, [&](RelayManager& m) { m.CheckUserStatus({"uid2"}, [&] { ++inRoom; }); });
    // Checked without stepping: inside a room the callback has to run before CheckUserStatus
    // returns.
    EXPECT_EQ(inRoom, 1);
}

TEST_F(RelayTest, TheSignUpCallReachesEveryMemberOnlyFromTheMaster) {
    Make(2);
    InitAll();
    // Creating the room makes the first client its master. The order of these two steps matters,
    // because the second must find that room and join as an ordinary member.
    On(0, [](RelayManager& m) { m.CreateRoom(StageType::Stage, "1", 1, 0); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    On(1, [](RelayManager& m) { m.RandomJoinRoom(StageType::Stage, "1", 1); });
    ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
    // The battle controller with its view, which the arena scene builds on every member.
    ASSERT_TRUE(Until([&] {
        bool both = true;
        for (int i = 0; i < 2; ++i)
            rig->With(i, [&] { both = both && ActiveScene() == "20_Arena" && ArenaMain::Instance(); });
        return both;
    }));
    // Lets the newly built views settle on both engines before they are used to send calls.
    rig->StepFrames(3);
    // The second client is not the master. Its call goes out first with a team name of its own, so
    // the two can be told apart in the result.
    rig->With(1, [&] {
        platform::Scenes()
            .Find("ArenaMain")
            ->GetComponent<platform::net::SyncedView>()
            ->RPC("Arena_SignUpMatchStart", platform::net::RemoteCallTarget::All, std::string("forged"));
    });
    rig->With(0, [&] {
        platform::Scenes()
            .Find("ArenaMain")
            ->GetComponent<platform::net::SyncedView>()
            ->RPC("Arena_SignUpMatchStart", platform::net::RemoteCallTarget::All, std::string("team-9"));
    });
    // The master's call is addressed to all, so its own engine must store the team as well as the
    // other one.
    ASSERT_TRUE(Until([&] {
        bool both = true;
        for (int i = 0; i < 2; ++i)
            rig->With(i, [&] {
                auto& res = ClientData::instance().signUpPVPRes;
                both = both && res && res->pvpTeamUID == "team-9";
            });
        return both;
    }));
}

}  // namespace

namespace {

using Records = ClientDataRecords;

// A player wearing a weapon with one passive and a hat with two, and nothing else.
void DressForPassives(bool withWeapon) {
    // A passive of 0 is an empty slot, so this weapon offers only 15, placed in the middle slot to
    // test that gaps are closed.
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(
        R"([{"id": 101, "type": 3, "sp": 150, "moveSpeed": 5, "atkAlpha": 10, "prefabName": "W101",)"
        R"( "pskill1": 0, "pskill2": 15, "pskill3": 0}])"));
    // The hat fills its first two slots with 21 and 22 and leaves the third empty.
    ASSERT_TRUE(ArmorData::GetInstance().SetArmorDataInfo(
        R"([{"id": 201, "type": 1, "hp": 100, "def": 3, "defBeta": 2, "toughness": 4,)"
        R"( "pskill1": 21, "pskill2": 22, "pskill3": 0}])"));
    ClientData& data = ClientData::instance();
    data.UID = "uid-p";
    data.userdata.emplace();
    data.avatardata.emplace();
    data.avatardata->gender = Records::AvatarGender::GIRL;
    data.armor = std::vector<Records::Armor>(1);
    data.armor->front().uuid = "a1";
    data.armor->front().id = 201;
    data.weapon = std::vector<Records::Weapon>(1);
    data.weapon->front().uuid = "w1";
    data.weapon->front().id = 101;
    Records::SuitSet worn;
    // Worn pieces are named by their uuid, which leads to an owned item and then through its id to
    // a table row: "w1" to 101 to "W101". Without this line the weapon is still owned but not
    // worn.
    if (withWeapon) worn.weapon = "w1";
    worn.armor = std::vector<std::string>{"a1"};
    data.suitSet = std::vector<Records::SuitSet>{worn};
    // An index into the suit sets, here the single one added above.
    data.wearingSuitSet = 0;
}

TEST(RelayPlayerInfo, PassivesArePackedWithoutGapsAndSumsComeFromTheWornPieces) {
    MultiplayerRig rig(1);
    rig.With(0, [&] {
        DressForPassives(true);
        RelayManager::EnsureInstance();
        platform::Engine::Current()->Step();
        RelayManager::GetInstance()->SetPlayerInfo();
        const auto& me = MultiplayerClient::Get().LocalPlayer();
        std::vector<int> passives;
        ASSERT_TRUE(me.TryGetProperty("PSkill", passives));
        ASSERT_EQ(passives.size(), 60u);
        // The weapon's passive comes first, then the hat's two, with the empty slots skipped and
        // the rest of the list left at 0.
        EXPECT_EQ(std::vector<int>(passives.begin(), passives.begin() + 4),
                  (std::vector<int>{15, 21, 22, 0}));
        // Starts at -1, a value no row expects, so a zero in the results was really published.
        int value = -1;
        std::string text;
        // SP, attack, speed and class come from the weapon row, defence and toughness from the hat
        // row. "Hat" carries the item's id, and the unworn "Cloth" reads 0.
        for (auto [key, expected] : std::vector<std::pair<const char*, int>>{{"CB_MaxSP", 150},
                                                                             {"Arena_AtkAlpha", 10},
                                                                             {"Arena_Def", 3},
                                                                             {"Arena_DefBeta", 2},
                                                                             {"Toughness", 4},
                                                                             {"MoveSpeed", 5},
                                                                             {"Class", 3},
                                                                             {"Hat", 201},
                                                                             {"Cloth", 0},
                                                                             {"Team", 0}}) {
            ASSERT_TRUE(me.TryGetProperty(key, value)) << key;
            EXPECT_EQ(value, expected) << key;
        }
        ASSERT_TRUE(me.TryGetProperty("Weapon", text));
        EXPECT_EQ(text, "W101");
        // The log line carries the same sums at their own positions: attack 10 second, defence 3
        // fifth and its beta 2 seventh.
        EXPECT_TRUE(rig.Test(0).Log().Contains("Attribute : 0 , 10 , 0 , 0 , 3 , 0 , 2 , 0"));
    });
}

TEST(RelayPlayerInfo, WithoutAWeaponTheArmourPassivesComeFirstAndTheWeaponValuesAreZero) {
    MultiplayerRig rig(1);
    rig.With(0, [&] {
        DressForPassives(false);
        RelayManager::EnsureInstance();
        platform::Engine::Current()->Step();
        // Republishing resets what the arena wrote.
        MultiplayerClient::Get().SetLocalPlayerProperties(
            Json{{"Team", 1}, {"Ready", true}, {"ViewID", 1001}});
        RelayManager::GetInstance()->SetPlayerInfo();
        const auto& me = MultiplayerClient::Get().LocalPlayer();
        std::vector<int> passives;
        ASSERT_TRUE(me.TryGetProperty("PSkill", passives));
        // With no weapon worn nothing is reserved for it, so the hat's passives move to the front.
        EXPECT_EQ(std::vector<int>(passives.begin(), passives.begin() + 3), (std::vector<int>{21, 22, 0}));
        // The starting values differ from the expected ones, so a property that was never written
        // can't pass for a correct one.
        int sp = -1, cls = -1, team = -1, viewId = 0;
        bool ready = true;
        std::string weapon = "?";
        EXPECT_TRUE(me.TryGetProperty("CB_MaxSP", sp) && me.TryGetProperty("Class", cls));
        EXPECT_EQ(sp, 0);
        EXPECT_EQ(cls, 0);
        EXPECT_TRUE(me.TryGetProperty("Weapon", weapon));
        EXPECT_EQ(weapon, "");
        EXPECT_TRUE(me.TryGetProperty("Team", team) && me.TryGetProperty("Ready", ready));
        EXPECT_EQ(team, 0);
        EXPECT_FALSE(ready);
        // The republish changes only the keys it writes: team and ready go back to their defaults,
        // while the view number set above survives.
        EXPECT_TRUE(me.TryGetProperty("ViewID", viewId));
        EXPECT_EQ(viewId, 1001);
    });
}

TEST_F(RelayTest, TheListFirstEntriesCreateWhenNothingIsListedAndJoinOtherwise) {
    Make(2);
    InitAll();
    // Nothing is listed yet, so this client takes the create branch of ReadyToStage.
    On(0, [](RelayManager& m) { m.TestPlay("1", 3); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    const std::string name = RoomOf(0);
    // The first client's room is now listed under the same stage, so the same call joins it
    // instead.
    On(1, [](RelayManager& m) { m.TestPlay("1", 3); });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == name; }));

    // Starts over with new engines and managers, so nothing from the stage half carries into this
    // one.
    Make(2);
    InitAll();
    On(0, [](RelayManager& m) { m.TestPVP(); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    // Nine places show that the room came from the PVP request and not from the stage one, which
    // has three.
    EXPECT_EQ(C(0).CurrentRoom()->MaxPlayers(), 9);
    On(1, [](RelayManager& m) { m.TestPVP(); });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == RoomOf(0); }));
    On(1, [](RelayManager&) { EXPECT_EQ(RelayManager::stageType(), StageType::PVP); });
}

TEST_F(RelayTest, ARoomChangeLeavesThenJoinsOrCreatesTheRankRoom) {
    Make(2);
    InitAll();
    // Name type 1 draws capitals instead of digits. The area stored here also sets the size of the
    // match room later on.
    On(0, [](RelayManager& m) { m.CreateRoom(StageType::WaitingRoom, "1v1Rank", 0, 1); });
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    const std::string waiting = RoomOf(0);
    EXPECT_EQ(waiting.size(), 6u);
    EXPECT_TRUE(std::all_of(waiting.begin(), waiting.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_EQ(C(0).CurrentRoom()->MaxPlayers(), 1);
    // The target doesn't exist yet, so this client creates it after leaving the waiting room. Its
    // stored area "1v1Rank" gives a match room of 2.
    On(0, [](RelayManager&) { RelayManager::ChangeRoom("MATCH1", StageType::PVP); });
    ASSERT_TRUE(Until([&] { return RoomOf(0) == "MATCH1"; }));
    EXPECT_EQ(C(0).CurrentRoom()->MaxPlayers(), 2);
    // This client never created a waiting room, so its area is set by hand before ChangeRequest
    // reads it. The room exists by now, and the call joins it.
    On(1, [](RelayManager&) {
        RelayManager::stageArea() = "1v1Rank";
        RelayManager::ChangeRoom("MATCH1", StageType::PVP);
    });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == "MATCH1"; }));
    // Two players in one room confirm that the second call joined and didn't create a room of its
    // own.
    EXPECT_EQ(C(1).CurrentRoom()->PlayerCount(), 2);
}

TEST_F(RelayTest, ALostConnectionReconnectsAndRejoinsTheDefaultLobby) {
    Make(1);
    InitAll();
    // No call on the manager follows: it has to notice the loss, connect again and return to the
    // default lobby by itself.
    C(0).Disconnect();
    ASSERT_TRUE(Until([&] { return C(0).InLobby(); }));
    EXPECT_EQ(C(0).CurrentLobby().name, "Lobby");
}

TEST_F(RelayTest, ARoomListReceiverTakesOneUpdateInsteadOfTheReport) {
    Make(1);
    InitAll();
    int calls = 0;
    // Two updates are delivered directly within one frame. The receiver is used up by the first,
    // so the second no longer reaches it and the count stays at 1.
    On(0, [&](RelayManager& m) {
        m.ReceivedRoomList = [&] { ++calls; };
        m.RoomListChanged({});
        m.RoomListChanged({});
        EXPECT_FALSE(m.ReceivedRoomList);
    });
    EXPECT_EQ(calls, 1);
}

TEST(LobbyNetworkTest, TheTestSceneConnectsJoinsTheDefaultLobbyAndMakesItsRoom) {
    // Uses the scene component on its own, with no manager, player data or settings prepared.
    MultiplayerRig rig(2);
    for (int i = 0; i < 2; ++i)
        rig.With(i, [&] {
            SceneList::RegisterScenes(platform::Scenes());
            platform::Scenes().CreateObject("LobbyNetwork")->AddComponent<LobbyNetwork>();
        });
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom() && rig.Client(1).InRoom(); }));
    EXPECT_EQ(rig.Client(0).CurrentRoom()->Name(), "KX2017");
    // Both clients ask for the same room name, so they end up together instead of in two rooms.
    EXPECT_EQ(rig.Client(1).CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(rig.Client(0).NickName().rfind("Guest", 0), 0u);
    ASSERT_TRUE(rig.StepUntil([&] {
        bool loaded = true;
        for (int i = 0; i < 2; ++i)
            rig.With(i, [&] { loaded = loaded && ActiveScene() == "97_LobbyTest"; });
        return loaded;
    }));
}

}  // namespace

namespace {

TEST_F(RelayTest, SocialRoomCountsReachTheGameServerWhenTheRoomListChanges) {
    GameServer server;
    ASSERT_TRUE(server.Running());
    Make(2);
    // The address has to be written before InitAll, since the reports that follow are sent to
    // wherever this file points. The port is written as text.
    for (int i = 0; i < 2; ++i)
        rig->With(i, [&] {
            platform::Engine::Current()->PersistentData().WriteText(
                "Global.txt", R"({"game_server_address":"127.0.0.1","game_server_port":")" +
                                  std::to_string(server.Port()) + R"("})");
        });
    InitAll();
    // One player in "Lobby3" is the third of five entries, which makes the expected report
    // [0,0,1,0,0].
    On(1, [](RelayManager& m) { m.GoLobby("Lobby3", false); });
    // The stand-in answers on its own threads: rounds wait for it in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Searches every call received, because reports with other counts may arrive before the
    // expected one.
    auto reported = [&] {
        for (const auto& call : server.Calls())
            if (call.function == "SetRoomStatus" && call.Param()["roomStatus"] == Json::parse("[0,0,1,0,0]"))
                return true;
        return false;
    };
    // The limit is wall-clock time, not a number of frames. The short sleep gives the server's
    // threads a chance to answer between steps.
    while (!reported() && std::chrono::steady_clock::now() < deadline) {
        rig->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(reported());
}

}  // namespace

namespace {

TEST_F(RelayTest, TheClientConnectsWhereTheClientInformationNamesTheService) {
    // Port 0 lets the system choose a free one, so the real number must be read from the server
    // afterwards.
    auto server = RealtimeServer::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    Make(1, kNetworkSettings, true, "127.0.0.1:9");  // the settings' own address answers nothing
    // This belongs between Make, which creates the client information, and InitAll, which connects
    // with it. A match below proves that this address won over the one in the settings.
    rig->With(0, [&] {
        APIData::ClientInfo& info = *ClientData::instance().clientInfo;
        info.ca_server_address = "127.0.0.1";
        info.ca_server_port = std::to_string((*server)->Port());
    });
    InitAll();
    EXPECT_EQ(C(0).ServerAddress(), (*server)->Address());
}

TEST_F(RelayTest, OverTheNetworkTransportTwoPlayersMeetInASocialRoomAndAStageRoom) {
    auto server = RealtimeServer::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    Make(2, kNetworkSettings, true, (*server)->Address());
    InitAll();
    // Both ask for the same room before either has entered it, so one may find it missing and the
    // other already there. Both must still end up together.
    for (int i = 0; i < 2; ++i)
        On(i, [](RelayManager& m) { m.GoLobby("Lobby2", false); });
    ASSERT_TRUE(
        Until([&] { return C(0).InRoom() && C(1).InRoom() && C(1).CurrentRoom()->PlayerCount() == 2; }));
    EXPECT_EQ(RoomOf(0), "Lobby2");
    On(0, [](RelayManager& m) { m.CreateRoom(StageType::Stage, "1", 3, 0); });
    // The first client was already in a room, so InRoom alone would pass at once. The changed name
    // shows that the leave and the creation are both done.
    ASSERT_TRUE(Until([&] { return C(0).InRoom() && RoomOf(0) != "Lobby2"; }));
    // The second player leaves the social room and joins the stage room by its code.
    const std::string code = RoomOf(0);
    // JoinRoom waits for the leave from the social room before it sends the join, so no separate
    // leave is needed here.
    On(1, [&](RelayManager& m) { m.JoinRoom(code); });
    ASSERT_TRUE(Until([&] { return RoomOf(1) == RoomOf(0); }));
}

}  // namespace
