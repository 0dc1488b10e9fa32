// The 3D lobby over the room, on the in-process realtime service and the stand-in game server: the own
// avatar and the pools at the start, the characters' action button, and with three client engines who
// is drawn, redrawn and replaced, the visible-player limit, the room list and its moves, and the way
// back to the room.
#include "game/lobby/LobbyMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/LobbyNPCData.h"
#include "game/lobby/LobbyView.h"
#include "game/lobby/npc/LobbyNPCManager.h"
#include "game/lobby/story/EventMode.h"
#include "game/realtime/LobbyPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/PoolManager.h"
#include "game/services/PoolingObject.h"
#include "game/services/SceneList.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/screens/sns/SNSFriendToolBox.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/BlankScene.h"
#include "game/testing/ScreenBench.h"
#include "platform/core/Log.h"
#include "platform/engine/CameraRig.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextLabel.h"
#include "tools/game_server/SocialFunctions.h"

namespace {

using platform::SceneObject;
using platform::net::MultiplayerClient;

class LobbyTest : public ::testing::Test {
protected:
    // Signs in by index, so uids[i] belongs to client i. The name list has three entries, which is
    // the upper bound for the number of clients.
    explicit LobbyTest(int clients) : bench(clients) {
        const char* names[] = {"Ann", "Bob", "Cat"};
        // Bob is a girl; the others are boys.
        for (int i = 0; i < clients; ++i)
            uids.push_back(bench.SignIn(i, names[i], i == 1 ? 0 : 1));
    }
    // Client i in the room, then in the headquarters with its limit of other players drawn.
    void Enter(int i, int limit, std::vector<float> lastPos = {}, const std::function<void()>& inRoom = nullptr) {
        // A failed ASSERT leaves only this helper; the test body goes on with the failure
        // recorded.
        ASSERT_TRUE(bench.EnterRoom(i));
        bench.On(i, [&] {
            if (inRoom) inRoom();
            // Set before SwitchPosition because the lobby reads the limit as it wakes and sizes
            // its pools by it. inRoom runs earlier still, so a test can prepare the player's data
            // for the visit.
            ClientData::instance().SystemSetting().visiblePlayerCount = limit;
            if (!lastPos.empty()) ClientData::instance().SystemSetting().lastPosInLobby = lastPos;
            LobbyMode::instance()->SwitchPosition();
        });
        // Waits for the closed box as well, since InitMyPlayer closes it last, after the avatar
        // has been published.
        ASSERT_TRUE(Until([&] { return InSocialRoom(i) && BoxClosed(i); })) << State(i);
    }
    // rfind from position 0 matches only at the start of the name, so "Lobby2" passes. The avatar
    // is asked for too, because the room is joined before it is built.
    bool InSocialRoom(int i) {
        return bench.On(i, [] {
            const auto* room = MultiplayerClient::Get().CurrentRoom();
            return LobbyMain::Instance() && room && room->Name().rfind("Lobby", 0) == 0 &&
                   LobbyMain::Instance()->myPlayer.Get() != nullptr;
        });
    }
    // One line for failure messages, such as "room - inLobby 1 main 0" for a client that is in no
    // room and has no lobby controller.
    std::string State(int i) {
        return bench.On(i, [] {
            auto& client = MultiplayerClient::Get();
            const auto* room = client.CurrentRoom();
            LobbyMode* lobby = LobbyMode::instance();
            std::string out = "room " + (room ? room->Name() : std::string("-")) + " inLobby " +
                              std::to_string(client.InLobby()) + " main " +
                              std::to_string(LobbyMain::Instance() != nullptr);
            if (LobbyMain::Instance()) out += " mine " + std::to_string(LobbyMain::Instance()->myPlayer.Get() != nullptr);
            if (lobby && lobby->msgBoxPanel->Object().ActiveInHierarchy())
                out += " box " + lobby->msgBoxPanel->Message->Text();
            return out;
        });
    }
    // False as well while there is no LobbyMode, so a room that is just being reloaded does not
    // pass for a closed box.
    bool BoxClosed(int i) {
        return bench.On(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            return lobby && !lobby->msgBoxPanel->Object().ActiveInHierarchy();
        });
    }
    // Empty outside a room, so a comparison with a room's name simply fails during a move.
    std::string RoomName(int i) {
        return bench.On(i, [] {
            const auto* room = MultiplayerClient::Get().CurrentRoom();
            return room ? room->Name() : std::string();
        });
    }
    // Asked for at each call, because a client may get another number when it changes rooms.
    int Actor(int i) {
        return bench.On(i, [] { return MultiplayerClient::Get().LocalPlayer().ActorNumber(); });
    }
    // The actors client i draws, each with a copy named after it.
    std::vector<int> Drawn(int i) {
        return bench.On(i, [] {
            std::vector<int> out;
            LobbyMain* lobby = LobbyMain::Instance();
            if (!lobby) return out;
            // An entry counts only once its copy exists and bears the member's name, so the result
            // can be shorter than currentShowPlayers during a build. The map's order makes it
            // ascending, and tests can compare whole vectors.
            for (const auto& [actor, copy] : lobby->otherPlayers)
                if (copy && copy->Name() == "User" + std::to_string(actor)) out.push_back(actor);
            return out;
        });
    }
    // Copies in the pool's list of a template, free or not.
    size_t Copies(int i, const std::string& name) {
        return bench.On(i, [&] {
            PoolManager* pool = PoolManager::GetInstance();
            // Without a pool this is a blank iterator, and the null test that follows keeps it
            // from being compared.
            auto it = pool ? pool->PoolingObjects.find(name) : decltype(pool->PoolingObjects)::iterator{};
            return pool && it != pool->PoolingObjects.end() ? it->second.size() : size_t{0};
        });
    }
    // Both models together, so a check that the pool did not grow holds whichever model a member
    // wears.
    size_t AvatarCopies(int i) { return Copies(i, LobbyMain::kFemalePreload) + Copies(i, LobbyMain::kMalePreload); }
    bool Until(const std::function<bool()>& done) { return bench.StepUntil(done); }

    ScreenBench bench;
    std::vector<std::string> uids;
};

// One client, for what needs no second member.
class LobbyAloneTest : public LobbyTest {
protected:
    LobbyAloneTest() : LobbyTest(1) {}
};

// Three clients: one who looks on and two to be drawn, the fewest with which a limit of one leaves
// somebody out.
class LobbyRoomsTest : public LobbyTest {
protected:
    LobbyRoomsTest() : LobbyTest(3) {}
};

TEST(LobbyWakeTest, WithoutARealtimeConnectionTheRoomComesBack) {
    platform::testing::TestEngine engine;
    SceneList::RegisterScenes(engine->Scenes());
    BlankScene::Load(engine->Scenes());
    engine->Step();
    // Serves as a marker: a lobby that wakes with a connection changes it to Lobby, so an
    // unchanged value shows that waking broke off early.
    RelayManager::stageType() = RelayManager::StageType::Stage;
    engine->Scenes().LoadScene(LobbyMode::kLobbyScene, platform::LoadSceneMode::Additive);
    engine->Step();
    ASSERT_NE(LobbyMain::Instance(), nullptr);
    EXPECT_EQ(RelayManager::stageType(), RelayManager::StageType::Stage) << "no lobby without a connection";
    EXPECT_EQ(PoolManager::GetInstance()->PoolingObjects.count(LobbyMain::kMalePreload), 0u) << "nothing started";
    // The way back runs as a task, so the room is there only after some time has been stepped.
    engine->StepSeconds(0.6);
    EXPECT_EQ(engine->Scenes().ActiveSceneName(), "5_MyRoom");
    EXPECT_EQ(LobbyMain::Instance(), nullptr);
}

TEST_F(LobbyAloneTest, TheHeadquartersStartsWithTheOwnAvatarWhereTheLastVisitEnded) {
    // The three numbers pass through Start into originPos and from there to the avatar at its
    // first build, so x 1.5 and z -2 must come out again.
    Enter(0, 2, {1.5f, 0, -2});
    const int me = Actor(0);
    bench.On(0, [&] {
        LobbyMain& lobby = *LobbyMain::Instance();
        EXPECT_NE(platform::Scenes().GetSceneByName(LobbyMode::kLobbyScene), nullptr);
        EXPECT_EQ(RelayManager::stageType(), RelayManager::StageType::Lobby);
        SceneObject* mine = lobby.myPlayer.Get();
        EXPECT_EQ(mine->Name(), "User" + std::to_string(me));
        EXPECT_NEAR(mine->GetTransform().LocalPosition().x, 1.5f, 1e-3f);
        EXPECT_NEAR(mine->GetTransform().LocalPosition().z, -2, 1e-3f);
        EXPECT_EQ(lobby.TPCameraController->target.Get(), mine);
        EXPECT_TRUE(lobby.TPCameraController->Enabled());
        EXPECT_EQ(lobby.followTargetFixed->Target.Get(), mine);
        EXPECT_EQ(mine->GetComponent<platform::net::SyncedView>()->ViewID(), lobby.myViewID);
        // Integer division by the block size gives the owner's actor number, the same test that
        // Drawable makes on the receiving side.
        EXPECT_EQ(lobby.myViewID / platform::net::kViewIdsPerActor, me) << "a view id of its own";

        const auto& local = MultiplayerClient::Get().LocalPlayer();
        int published = 0;
        std::string look;
        EXPECT_TRUE(local.TryGetProperty("ViewID", published));
        EXPECT_TRUE(local.TryGetProperty("MyJson", look));
        EXPECT_EQ(published, lobby.myViewID);
        EXPECT_EQ(look, ClientData::instance().GetAvatarJson());
        const std::string room = MultiplayerClient::Get().CurrentRoom()->Name();
        // "Lobby" has five characters, so a room "Lobby4" must read "大廳4".
        EXPECT_EQ(lobby.lobbyNameLabel->Text(), "大廳" + room.substr(5));
        EXPECT_FALSE(lobby.femaleBasicAvatar->ActiveSelf()) << "the bare models only feed the pool";
        EXPECT_FALSE(lobby.maleBasicAvatar->ActiveSelf());
    });
    // The limit of 2 appears three times, since each gender's model and the board are pooled in
    // full.
    EXPECT_EQ(Copies(0, LobbyMain::kFemalePreload), 2u);
    EXPECT_EQ(Copies(0, LobbyMain::kMalePreload), 2u);
    EXPECT_EQ(Copies(0, LobbyMain::kBoardTemplate), 2u);
    bench.On(0, [] {
        for (const auto& copy : PoolManager::GetInstance()->PoolingObjects.at(LobbyMain::kMalePreload)) {
            EXPECT_TRUE(copy->Object().ActiveSelf()) << "parked, not switched off";
            // Parked far off (the mover may let it settle on the ground there).
            EXPECT_EQ(copy->Object().GetTransform().LocalPosition().x, 100);
            EXPECT_EQ(copy->Object().GetTransform().LocalPosition().z, 100);
        }
        // Free boards wait switched off, unlike the model copies, which stay active at their
        // parking place.
        for (const auto& board : PoolManager::GetInstance()->PoolingObjects.at(LobbyMain::kBoardTemplate))
            EXPECT_FALSE(board->Object().ActiveSelf());
    });

    // A new look: the same avatar, redressed, and the look published again.
    SceneObject* before = bench.On(0, [] { return LobbyMain::Instance()->myPlayer.Get(); });
    // Changing the player's data alone shows nothing; UpdateMyPlayer publishes the look and starts
    // the redress.
    bench.On(0, [] {
        ClientData::instance().avatardata->hairID = "2";
        LobbyMain::Instance()->UpdateMyPlayer();
    });
    // The redress runs as a task and gets some time before the result is read.
    bench.Seconds(0.2);
    bench.On(0, [&] {
        // The same pointer shows that the avatar was dressed anew in place and not built a second
        // time.
        EXPECT_EQ(LobbyMain::Instance()->myPlayer.Get(), before);
        std::string look;
        EXPECT_TRUE(MultiplayerClient::Get().LocalPlayer().TryGetProperty("MyJson", look));
        EXPECT_EQ(look, ClientData::instance().GetAvatarJson());
        EXPECT_NE(look.find("\"CB_Hair\":\"2\""), std::string::npos) << look;
    });
}

TEST_F(LobbyAloneTest, ACopyComesFromTheModelOfItsExactGenderTextAndGoesBackParked) {
    Enter(0, 2);
    struct Case {
        const char* gender;
        bool female;
    };
    // Only the first text matches CreatePlayer's search to the letter. The third and fourth are
    // valid JSON too, but the blanks and the "00" send them to the male model.
    const Case cases[] = {
        {R"("CB_Gender":"0")", true},
        {R"("CB_Gender":"1")", false},
        {R"("CB_Gender" : "0")", false},
        {R"("CB_Gender":"00")", false},
    };
    // The cases use 901 to 904, far from the one real member's number. Three of them take a male
    // copy while the limit of 2 pooled only two, so the pool has to grow as well.
    int actor = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gender);
        ++actor;
        bench.On(0, [&] {
            LobbyMain& lobby = *LobbyMain::Instance();
            std::string json = ClientData::instance().GetAvatarJson();
            const std::string boy = R"("CB_Gender":"1")";
            ASSERT_NE(json.find(boy), std::string::npos);
            // Only the gender pair is exchanged, so the rest stays a look that can be dressed.
            // Client 0 signed in as a boy, which is why that text is there to be found.
            json.replace(json.find(boy), boy.size(), c.gender);
            // Started directly, past InitOtherPlayers, so neither the count nor builds_ knows of
            // it. The copy can be read right after this because the task runs up to its first wait
            // at once.
            lobby.RunTask(lobby.CreatePlayer(actor, json, 0));
            SceneObject* copy = lobby.otherPlayers.at(actor).Get();
            ASSERT_NE(copy, nullptr);
            const auto& girls = PoolManager::GetInstance()->PoolingObjects.at(LobbyMain::kFemalePreload);
            EXPECT_EQ(std::any_of(girls.begin(), girls.end(), [&](const auto& h) { return &h->Object() == copy; }),
                      c.female);
        });
    }
    // The board is made after the dressing, so its presence on the last copy shows that this build
    // has got through.
    ASSERT_TRUE(Until([&] {
        return bench.On(0, [&] {
            SceneObject* last = LobbyMain::Instance()->otherPlayers.at(actor).Get();
            return last->GetComponent<ActionActor>()->playerBoard.Get() != nullptr;
        });
    })) << "dressed, with its board";
    SceneObject* removed = nullptr;
    bench.On(0, [&] {
        LobbyMain& lobby = *LobbyMain::Instance();
        SceneObject* copy = lobby.otherPlayers.at(actor).Get();
        auto* fighter = copy->GetComponent<ActionActor>();
        EXPECT_EQ(fighter->playerBoard->Object().Name(), LobbyMain::kBoardTemplate);
        // Taken before the recycling, which clears the fighter's own handle to the board.
        PlayerBoard* board = fighter->playerBoard.Get();
        lobby.RecycleBasicAvatar(actor);
        EXPECT_TRUE(copy->ActiveSelf());
        EXPECT_TRUE(copy->GetComponent<PoolingObject>()->IsDead);
        EXPECT_EQ(copy->GetTransform().LocalPosition().x, 100);
        EXPECT_EQ(copy->GetTransform().LocalPosition().z, 100);
        EXPECT_EQ(copy->GetComponent<platform::net::SyncedView>()->ViewID(), 0);
        EXPECT_TRUE(copy->GetComponent<LobbyPlayerNetwork>()->firstTake);
        EXPECT_TRUE(board->Object().GetComponent<PoolingObject>()->IsDead) << "the board went back too";
        // The entries stay in the map after recycling, so they are cleared by hand afterwards. 904
        // goes through a second time and has no board left to return.
        for (int a = 901; a <= actor; ++a)
            lobby.RecycleBasicAvatar(a);
        lobby.otherPlayers.clear();

        // Removed while it is still being dressed: no board.
        lobby.RunTask(lobby.CreatePlayer(950, ClientData::instance().GetAvatarJson(), 0));
        // Raised by hand because InitOtherPlayers, which does the counting, was passed by; the
        // deletion must bring it back to 0.
        ++lobby.currentShowPlayers;
        removed = lobby.otherPlayers.at(950).Get();
        ASSERT_NE(removed, nullptr);
        // Deleted before the build's first wait is over. This build is not in builds_, so nothing
        // stops it: it runs on and has to find out by itself that its copy is no longer recorded.
        lobby.DeleteVisiblePlayer(950);
        EXPECT_EQ(lobby.currentShowPlayers, 0);
        EXPECT_EQ(lobby.otherPlayers.count(950), 0u);
    });
    // Leaves the build time to finish, so a board made wrongly would exist by now. The plain
    // pointer can still be used because a removed copy is parked, not destroyed.
    bench.Seconds(0.5);
    ASSERT_NE(removed, nullptr);
    bench.On(0, [&] { EXPECT_EQ(removed->GetComponent<ActionActor>()->playerBoard.Get(), nullptr); });
}

TEST_F(LobbyAloneTest, TheActionButtonOpensTheFirstTouchedCharactersStory) {
    Enter(0, 2);
    bench.On(0, [&] {
        // Option 1 of the node tagged "ask" names function 9, which no room belongs to.
        ASSERT_TRUE(LobbyNPCData::GetInstance().SetLobbyNPCDataInfo(
            R"([{"id": 7, "name": "導遊", "story": "choices", "SPTag": ["ask_1"], "SPFunction": [9]},
                {"id": 8, "name": "店長", "story": "broken"}])"));
        LobbyNPCManager* manager = LobbyNPCManager::GetInstance();
        ASSERT_NE(manager, nullptr) << "the lobby scene holds the manager";
        LobbyMain& lobby = *LobbyMain::Instance();
        lobby.ShowLobbyNPCActionButton("導遊");
        EXPECT_TRUE(lobby.lobbyNPCActionGO->ActiveSelf());
        EXPECT_EQ(lobby.lobbyNPCActionLabel->Text(), "導遊");
        lobby.CloseLobbyNPCActionButton();
        EXPECT_FALSE(lobby.lobbyNPCActionGO->ActiveSelf());
        lobby.ShowLobbyNPCActionButton("導遊");

        // Nobody touched, or a character without a row: nothing opens.
        for (const std::vector<int>& list : {std::vector<int>{}, std::vector<int>{9, 7}}) {
            // The first entry decides. In {9, 7} the 9 has no row, and the 7 behind it is not
            // tried.
            manager->LobbyNPCTouchList = list;
            lobby.LobbyNPCAction();
            EXPECT_EQ(EventMode::instance(), nullptr) << list.size();
            EXPECT_FALSE(manager->selectNPCDI.has_value());
        }
        // Both have rows, so this shows the order: 7 comes first and must be the one selected.
        manager->LobbyNPCTouchList = {7, 8};
        lobby.LobbyNPCAction();
        EXPECT_NE(EventMode::instance(), nullptr);
        ASSERT_TRUE(manager->selectNPCDI.has_value());
        EXPECT_EQ(manager->selectNPCDI->id, 7);
        EXPECT_FALSE(LobbyMode::instance()->UIRootUI->ActiveSelf()) << "the room's interface is hidden";
        EXPECT_FALSE(lobby.lobbyNPCActionGO->ActiveSelf());
    });
    // Fetched anew at each use, because the story can close in between and a kept pointer would be
    // stale.
    auto story = [&] { return bench.On(0, [] { return EventMode::instance(); }); };
    bench.On(0, [&] { story()->FastForward(); });
    // The options appear some steps after the fast-forward; choosing before the list is filled
    // would have nothing to pick.
    ASSERT_TRUE(Until([&] { return bench.On(0, [&] { return !story()->EventOptionScrollView->Objects.empty(); }); }));
    // Option 1 under the tag "ask" forms "ask_1", whose place in SPTag leads to the 9 at the same
    // place in SPFunction.
    bench.On(0, [&] { story()->NextTo(1); });
    EXPECT_EQ(bench.On(0, [] { return LobbyNPCManager::GetInstance()->currentFunctionID; }), 9)
        << "the option reached the manager with its node's tag";
    // The chosen function is checked with the server under a key that ends in its number, so 9
    // must arrive as "LobbyNPCFunction_9".
    ASSERT_TRUE(Until([&] { return bench.server.CallCount("IsKeyUsable") == 1; }));
    EXPECT_EQ(bench.server.Calls().back().Param().value("key", ""), "LobbyNPCFunction_9");
    // The story may have ended on its own by now, hence the null test.
    bench.On(0, [&] { if (story()) story()->Close(); });
    ASSERT_TRUE(Until([&] { return story() == nullptr; }));
    bench.On(0, [] {
        EXPECT_TRUE(LobbyMode::instance()->UIRootUI->ActiveSelf());
        EXPECT_TRUE(LobbyMain::Instance()->lobbyNPCActionGO->ActiveSelf());
        EXPECT_EQ(LobbyNPCManager::GetInstance()->selectNPCDI->id, 7) << "kept after the story";
    });
}

TEST_F(LobbyRoomsTest, FriendsAreDrawnFirstUpToTheLimitAndALeaversPlaceIsTakenByAnother) {
    // The friendship is made on the server too, so the list fetched on the way in agrees with the
    // one placed in the client below.
    ASSERT_TRUE(bench.stand.MakeFriends(uids[0], uids[2]));
    // Client 1 enters before client 2, the friend. Drawing by order of joining would therefore
    // pick the wrong member under a limit of 1.
    Enter(1, 5);
    Enter(2, 5);
    // The list of an earlier visit: the way in asks for it again without waiting for the answer.
    Enter(0, 1, {}, [&] {
        APIData::UserDataResponse cat;
        cat.UID = uids[2];
        ClientData::instance().myFriend = std::vector<APIData::UserDataResponse>{cat};
    });
    // A precondition for the rest: members see one another only within the same room.
    ASSERT_EQ(RoomName(1), RoomName(0));
    ASSERT_EQ(RoomName(2), RoomName(0));
    const size_t pooled = AvatarCopies(0);
    EXPECT_EQ(pooled, 2u) << "one copy of each model for a limit of one";
    ASSERT_TRUE(Until([&] { return Drawn(0) == std::vector<int>{Actor(2)}; }))
        << "the friend, not the first to join: " << (Drawn(0).empty() ? -1 : Drawn(0)[0]) << " " << Actor(1) << " "
        << bench.On(0, [] { return ClientData::instance().myFriend ? ClientData::instance().myFriend->size() : 99; });
    // Well beyond the refill's 0.1 s, so a late refill that went over the limit would have shown
    // itself.
    bench.Seconds(0.5);
    EXPECT_EQ(Drawn(0), std::vector<int>{Actor(2)});
    EXPECT_EQ(bench.On(0, [] { return LobbyMain::Instance()->currentShowPlayers; }), 1);

    // The friend leaves the headquarters: its place goes to the other member.
    bench.On(2, [] { LobbyMain::Instance()->BackToMyRoom(); });
    // The departure takes the count from 1 to 0, and the refill finds only client 1 left to draw.
    ASSERT_TRUE(Until([&] { return Drawn(0) == std::vector<int>{Actor(1)}; }));
    // The friend wore the male copy and the successor takes the female one, so one copy of each
    // model is enough.
    EXPECT_EQ(AvatarCopies(0), pooled) << "no copy was made or destroyed";
}

TEST_F(LobbyRoomsTest, ATapOnAnotherPlayersBoardOpensTheFriendToolBoxForThatPlayer) {
    Enter(0, 5);
    Enter(1, 5);
    ASSERT_EQ(RoomName(1), RoomName(0));
    const int bob = Actor(1);
    ASSERT_TRUE(Until([&] { return Drawn(0) == std::vector<int>{bob}; }));
    // Bob steps up in front of Ann; his board hangs over his avatar on her screen once it is there.
    bench.On(1, [] { LobbyMain::Instance()->myPlayer->GetTransform().SetPosition({0, 0, 4}); });
    platform::Handle<SceneObject> board;
    ASSERT_TRUE(Until([&] {
        return bench.On(0, [&] {
            SceneObject* copy = LobbyMain::Instance()->otherPlayers.at(bob).Get();
            PlayerBoard* made = copy ? copy->GetComponent<ActionActor>()->playerBoard.Get() : nullptr;
            if (!made || !made->Object().ActiveInHierarchy()) return false;
            const platform::Vector3 at = made->Object().GetTransform().Position();
            // A board at either of these places does not count as hanging yet, and the wait goes
            // on; a tap aimed there would miss.
            if (at.x == 10000 || at == made->OutOfScreen) return false;
            board = made->Object().GetHandle();
            return true;
        });
    })) << "the board never hung on screen";
    // Counted before the tap, so that only a request that comes after it can end the wait below.
    const int asked = bench.server.CallCount("GetPlayersUserData");
    SceneObject* hit = bench.On(0, [&]() -> SceneObject* {
        platform::UIDriver driver = bench.Driver(0);
        const auto point = driver.ScreenPointOf(*board);
        // Without a point on the screen nothing is tapped, and the null result fails the
        // comparison that follows.
        return point ? driver.Tap(*point) : nullptr;
    });
    // Shows that the board itself took the tap and not something lying over it.
    EXPECT_EQ(hit, board.Get());
    ASSERT_TRUE(Until([&] { return bench.server.CallCount("GetPlayersUserData") > asked && BoxClosed(0); }))
        << State(0);
    bench.On(0, [&] {
        SNSFriendToolBox* toolBox = LobbyMode::instance()->friendToolBox.Get();
        ASSERT_NE(toolBox, nullptr);
        EXPECT_TRUE(toolBox->IsOpen());
        ASSERT_TRUE(toolBox->userDataResponse.has_value());
        // Ties the opened box to the tapped player, whose UID had to come over the network, and
        // not to the local one.
        EXPECT_EQ(toolBox->userDataResponse->UID, uids[1]);
    });
}

TEST_F(LobbyRoomsTest, AMemberIsRedrawnWithItsNewLookAfterItsCallAndALowerLimitRedrawsEverybody) {
    Enter(0, 5);
    Enter(1, 5);
    Enter(2, 5);
    ASSERT_TRUE(Until([&] { return Drawn(0).size() == 2; }));
    const int bob = Actor(1);
    // Which model the member's copy came from.
    auto femaleCopy = [&](int actor) {
        return bench.On(0, [&] {
            SceneObject* copy = LobbyMain::Instance()->otherPlayers.at(actor).Get();
            const auto& girls = PoolManager::GetInstance()->PoolingObjects.at(LobbyMain::kFemalePreload);
            return std::any_of(girls.begin(), girls.end(), [&](const auto& h) { return &h->Object() == copy; });
        });
    };
    EXPECT_TRUE(femaleCopy(bob));
    EXPECT_FALSE(femaleCopy(Actor(2)));

    bench.On(1, [] {
        // A change of gender makes the redraw provable: the copy must now come from the other
        // model's list, which redressing the old copy could not achieve.
        ClientData::instance().avatardata->gender = ClientDataRecords::AvatarGender::BOY;
        LobbyMain::Instance()->UpdateMyPlayer();
    });
    // Two drawn members are asked for as well, since the redraw of one must not cost the other its
    // place.
    ASSERT_TRUE(Until([&] {
        auto drawn = Drawn(0);
        return drawn.size() == 2 && std::count(drawn.begin(), drawn.end(), bob) && !femaleCopy(bob);
    }));

    // From here on the limit goes down and up again, and the number of copies must stay the same
    // throughout.
    const size_t pooled = AvatarCopies(0);
    // Two are drawn and the new limit is 1, so both go within this call. The refill 0.1 s later
    // brings one back, which is why the list is checked before any time passes.
    bench.On(0, [] { LobbyMain::Instance()->OnVisiblePlayerCountChanged(1); });
    EXPECT_TRUE(Drawn(0).empty()) << "below the drawn count everybody goes";
    ASSERT_TRUE(Until([&] { return Drawn(0).size() == 1; }));
    bench.Seconds(0.5);
    EXPECT_EQ(Drawn(0).size(), 1u) << "never beyond the new limit";
    const std::vector<int> kept = Drawn(0);
    // 5 is above the one drawn, so nobody is removed and the refill only adds the missing member.
    bench.On(0, [] { LobbyMain::Instance()->OnVisiblePlayerCountChanged(5); });
    ASSERT_TRUE(Until([&] { return Drawn(0).size() == 2; }));
    const std::vector<int> after = Drawn(0);
    EXPECT_EQ(std::count(after.begin(), after.end(), kept[0]), 1) << "a larger limit removes nobody";
    EXPECT_EQ(AvatarCopies(0), pooled);
}

TEST_F(LobbyRoomsTest, TheRoomListShowsTheServersCountsAndMovesThePlayerToAnotherRoom) {
    Enter(0, 5);
    Enter(1, 5);
    ASSERT_TRUE(Until([&] { return Drawn(0).size() == 1; }));
    // Seven counts for a list of five rows; the two nines at the end must not show up.
    bench.server.WithWorld([](GameWorld& world) { world.Part<SocialWorld>().roomStatus = {3, 0, 12, 1, 2, 9, 9}; });
    auto rows = [&] {
        return bench.On(0, [] {
            std::vector<std::string> out;
            for (auto& row : LobbyMain::Instance()->lobbyView->GetObjects())
                out.push_back(static_cast<LobbyObject*>(row.Get())->buttonLabel->Text());
            return out;
        });
    };
    bench.On(0, [] { LobbyMain::Instance()->OpenLobbyPanel(); });
    // The panel opens before the answer arrives, so the wait looks for a count from the server and
    // not just for five rows.
    ASSERT_TRUE(Until([&] { return rows().size() == 5 && rows()[2] == "大廳3 12"; }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"大廳1 3", "大廳2 0", "大廳3 12", "大廳4 1", "大廳5 2"}));

    // The room it is in: the list closes and nothing more happens.
    const std::string current = RoomName(0);
    bench.On(0, [&] { LobbyMain::Instance()->lobbyView->GoLobby(current); });
    EXPECT_TRUE(BoxClosed(0));
    EXPECT_EQ(RoomName(0), current);

    // Picks a room that is sure to differ: "Lobby3" from "Lobby2", and "Lobby2" from elsewhere.
    const std::string other = current == "Lobby2" ? "Lobby3" : "Lobby2";
    bench.On(0, [&] { LobbyMain::Instance()->lobbyView->GoLobby(other); });
    EXPECT_FALSE(BoxClosed(0)) << "the move's notice";
    // The name alone is not enough, as the room is joined before InitMyPlayer has updated the
    // label and the id and closed the box.
    ASSERT_TRUE(Until([&] { return RoomName(0) == other && BoxClosed(0); })) << State(0);
    EXPECT_TRUE(Drawn(0).empty()) << "the members of the old room are gone";
    bench.On(0, [&] {
        LobbyMain& lobby = *LobbyMain::Instance();
        EXPECT_EQ(lobby.currentShowPlayers, 0);
        EXPECT_EQ(lobby.lobbyNameLabel->Text(), "大廳" + other.substr(5));
        // The move allocates a new id while the avatar is kept, so the avatar's view must have
        // been given the new one.
        EXPECT_EQ(lobby.myViewID, lobby.myPlayer->GetComponent<platform::net::SyncedView>()->ViewID());
    });
    // Bob follows and is drawn in the new room.
    bench.On(1, [&] { RelayManager::GetInstance()->GoLobby(other, false); });
    ASSERT_TRUE(Until([&] { return Drawn(0) == std::vector<int>{Actor(1)}; }));
}

TEST_F(LobbyRoomsTest, ADisconnectionReloadsTheRoom) {
    Enter(0, 5);
    // Kept only for comparison: the reloaded room must be another instance than this one.
    LobbyMode* room = bench.On(0, [] { return LobbyMode::instance(); });
    bench.On(0, [] { MultiplayerClient::Get().Disconnect(); });
    // The notice has to appear in the old room's box, so this is checked before waiting for the
    // new room.
    EXPECT_TRUE(Until([&] {
        return bench.On(0, [&] {
            return LobbyMode::instance() == room && room->msgBoxPanel->Message->Text() == "與伺服器的連線中斷";
        });
    }));
    ASSERT_TRUE(Until([&] {
        return bench.On(0, [&] { return LobbyMode::instance() && LobbyMode::instance() != room && !LobbyMain::Instance(); });
    }));
}

TEST_F(LobbyRoomsTest, MembersWhosePropertiesDoNotReadAreNotDrawn) {
    Enter(0, 5);
    Enter(1, 5);
    ASSERT_TRUE(Until([&] { return Drawn(0).size() == 1; }));
    const int bob = Actor(1);
    struct Case {
        const char* what;
        platform::Json props;
        const char* logged;
    };
    // Each row spoils one property of a sound set and names the words Drawable logs for it. The
    // foreign view id is the first in the next actor's block, and "12" is text where a number is
    // expected.
    const Case cases[] = {
        {"a map that does not read", {{"MyJson", "{not json"}}, "is no avatar map"},
        {"a map that is no object", {{"MyJson", "[1, 2]"}}, "is no avatar map"},
        {"a view id of another member", {{"ViewID", (bob + 1) * platform::net::kViewIdsPerActor + 1}}, "is not its own"},
        {"a view id of the wrong kind", {{"ViewID", "12"}}, "of the wrong kind"},
        {"a map of the wrong kind", {{"MyJson", 5}}, "of the wrong kind"},
        {"a UID that is no text", {{"UID", 7}}, "is no text"},
    };
    // Listens to client 0 alone, since it is the one that judges the other member.
    platform::LogCapture log(&bench.Engine(0).LogSinks());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, or a line logged for the one before could satisfy the checks.
        log.Clear();
        bench.On(1, [&] {
            LobbyMain& lobby = *LobbyMain::Instance();
            auto& client = MultiplayerClient::Get();
            // Puts all three keys right first, because a property stays until it is overwritten
            // and the previous case has spoiled one.
            client.SetLocalPlayerProperties(platform::Json{{"ViewID", lobby.myViewID},
                                                           {"MyJson", ClientData::instance().GetAvatarJson()},
                                                           {"UID", ClientData::instance().UID}});
            client.SetLocalPlayerProperties(c.props);
            // The call is sent directly, because UpdateMyPlayer would publish a sound "ViewID" and
            // "MyJson" over the spoiled value.
            lobby.Object().GetComponent<platform::net::SyncedView>()->RPC("Lobby_UpdatePlayer",
                                                                          platform::net::RemoteCallTarget::Others);
        });
        bench.Seconds(0.5);
        EXPECT_TRUE(Drawn(0).empty());
        // A refused member must not take up a place, or it would keep others from being drawn.
        EXPECT_EQ(bench.On(0, [] { return LobbyMain::Instance()->currentShowPlayers; }), 0);
        EXPECT_TRUE(log.AnyContains("Lobby member " + std::to_string(bob) + " is not drawn")) << log.Dump();
        EXPECT_TRUE(log.AnyContains(c.logged)) << log.Dump();
    }
    // Sound properties again: drawn.
    bench.On(1, [] {
        // The last case left a number in "UID", and UpdateMyPlayer publishes only the other two
        // keys, so this one is restored by hand.
        MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"UID", ClientData::instance().UID}});
        LobbyMain::Instance()->UpdateMyPlayer();
    });
    ASSERT_TRUE(Until([&] { return Drawn(0) == std::vector<int>{bob}; }));
}

}  // namespace
