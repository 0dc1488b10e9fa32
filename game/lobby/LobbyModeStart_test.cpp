// The room's start against the stand-in game server and the in-process realtime service: the refresh, what
// follows it, the way to the headquarters and back, and the debug buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/UserDefaultPanel.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/banner/BannerPanel.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/engine/Audio.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TextLines.h"

namespace {

// The order counts: requests are compared with this list as whole vectors.
const std::vector<std::string> kEight = {"UserData", "Currency", "Item",   "Card",
                                         "Armor",    "Weapon",   "Skill",  "SuitSet"};

// Signs the client in but leaves the room unloaded, because each test first chooses what the room
// finds when it starts. The usual course is Load, then waiting until Lobby is not null, then Ready
// for the end of the start. Tests that look at the time before the server's reply, or at a refresh
// that fails, leave Ready out.
class RoomStartTest : public ::testing::Test {
protected:
    RoomStartTest() { uid = bench.SignIn(0, "Tester"); }

    // Loads the room as a start after the download scene (or not) with what a battle left.
    void Load(bool firstTime, std::vector<std::string> additions) {
        bench.On(0, [&] {
            // Both values are set before the scene is loaded, since the room takes them up as it
            // starts.
            LobbyMode::isFirstTime() = firstTime;
            MiscUtilities::UserDataAdditionUpdateList() = std::move(additions);
            bench.Engine(0).Scenes().LoadScene(LobbyMode::kRoomScene);
        });
    }
    // Null until the loaded scene has brought up its router, so tests step the bench until it is
    // not.
    LobbyMode* Lobby() {
        return bench.On(0, [] { return LobbyMode::instance(); });
    }
    // The room's box as it reads ("" while hidden).
    std::string Box() {
        // Can be called at any time: with no room or no box yet, it reads as hidden.
        return bench.On(0, [] {
            LobbyMode* lobby = LobbyMode::instance();
            MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
            if (!box || !box->Object().ActiveInHierarchy()) return std::string();
            return box->Title->Text() + ": " + box->Message->Text();
        });
    }
    // True once the client is in the realtime lobby and the notice has gone. Either alone is too
    // weak, as the box is also "hidden" before there is a room. False means that the wait ran out.
    bool Ready() {
        return bench.StepUntil([&] {
            return bench.On(0, [] { return platform::net::MultiplayerClient::Get().InLobby(); }) && Box().empty();
        });
    }
    // The collections named in one GetUserData request, counted from 0 in the order of arrival. A
    // request that was never made gives an empty list.
    std::vector<std::string> Asked(int call) {
        std::vector<std::string> names;
        int seen = 0;
        // The counter moves only on GetUserData records, because the name is compared first. Other
        // calls in between don't shift the numbering.
        for (const auto& record : bench.server.Calls())
            if (record.function == "GetUserData" && seen++ == call) {
                const platform::Json param = record.Param();
                for (const auto& name : param.at("collectionList")) names.push_back(name);
            }
        return names;
    }

    ScreenBench bench;
    std::string uid;
};

// Checks the start in two halves: what stands before the server's reply, and what appears only
// after it.
TEST_F(RoomStartTest, AFirstStartAsksForEverythingThenOpensTheRoomInOrderUnderTheLoadingNotice) {
    // One addition is already among the eight and the other is not, so the request should name
    // nine collections and not ten.
    Load(true, {"Item", "AvatarData"});
    ASSERT_TRUE(bench.StepUntil([&] { return Lobby() != nullptr; }));
    // Before the reply: the notice, the banner window, the background and the stage record.
    EXPECT_EQ(Box(), "提示: 載入中……");
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        ASSERT_NE(lobby.bannerPanel.Get(), nullptr);
        EXPECT_TRUE(lobby.bannerPanel->IsOpen());
        EXPECT_EQ(lobby.bannerPanel->Object().Parent(), lobby.DefaultUIGO.Get());
        // The room has taken the list over already, so the next refresh won't ask for the same
        // additions again.
        EXPECT_TRUE(MiscUtilities::UserDataAdditionUpdateList().empty());
    });
    // A short step for Start to run, which makes the background and the stage record.
    bench.Seconds(0.05);
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        ASSERT_FALSE(lobby.NeedCloseToLobby.empty());
        ASSERT_NE(lobby.NeedCloseToLobby[0].Get(), nullptr);
        // The suffix marks a copy: the room shows a clone and leaves the loaded template alone.
        EXPECT_EQ(lobby.NeedCloseToLobby[0]->Name(), "999(Clone)");
        const auto& open = ClientData::instance().stageOpenInfo;
        ASSERT_TRUE(open.has_value());
        EXPECT_EQ(open->openGroupID, std::vector<int>{1});
        EXPECT_EQ(open->completeQuestID, std::vector<int>{});
    });

    ASSERT_TRUE(Ready()) << "the relay manager closes the notice once it is in the default lobby";
    // The eight come first and the addition after them, which is also the order the room must
    // keep.
    std::vector<std::string> expected = kEight;
    expected.push_back("AvatarData");
    EXPECT_EQ(Asked(0), expected) << "\"Item\" is asked for once";
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        // The router's own list matches what was sent.
        EXPECT_EQ(lobby.collectionList, expected);
        ASSERT_NE(lobby.userDefaultPanel.Get(), nullptr);
        EXPECT_TRUE(lobby.userDefaultPanel->Object().ActiveSelf());
        EXPECT_EQ(lobby.userDefaultPanel->userName->Text(), "Tester");
        EXPECT_EQ(lobby.userDefaultPanel->Object().Parent(), lobby.DefaultUIGO.Get());
        // The room's music at the settings' volume.
        platform::SoundSource* music = MusicManager::getMusicEmitter()->GetComponent<platform::SoundSource>();
        ASSERT_NE(music->Clip(), nullptr);
        EXPECT_EQ(music->Clip()->name, "BGM_MyRoom");
        EXPECT_TRUE(music->IsPlaying());
        EXPECT_TRUE(music->Loop());
        EXPECT_FLOAT_EQ(MusicManager::getMusicPlayer()->volume, 0.5f);
        // The preview wears the player's look.
        ASSERT_NE(lobby.modelViewer->avatarController.Get(), nullptr);
        // The avatar exists only after the reply, as it is dressed from the player's data.
        EXPECT_EQ(lobby.modelViewer->avatarController->Gender, 1);
        EXPECT_TRUE(lobby.modelViewer->Object().ActiveSelf());
    });
}

// Switches the router off and on again to bring about a second refresh, then checks that it used
// the existing windows and avatar again.
TEST_F(RoomStartTest, EveryEnablingRefreshesAgainAndKeepsThePreviewsPose) {
    Load(true, {"AvatarData"});
    ASSERT_TRUE(bench.StepUntil([&] { return Lobby() != nullptr; }));
    ASSERT_TRUE(Ready());
    platform::Handle<BannerPanel> banner;
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        banner = lobby.bannerPanel;
        // Closed by hand, so that finding it open afterwards shows that the refresh opened it.
        banner->Close();
        // Moved to a place of the test's choosing. If the refresh put the avatar back to its
        // default position, the last check would fail.
        lobby.modelViewer->avatarController->GetTransform().SetLocalPosition({0, 0.5f, 1});
        lobby.SetEnabled(false);
        lobby.SetEnabled(true);
    });
    // The first call came from the load, the second from the enabling. The empty box shows that
    // its reply was dealt with too.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("GetUserData") == 2 && Box().empty(); }));
    // Eight and not nine: "AvatarData" was an addition for the first request only.
    EXPECT_EQ(Asked(1), kEight) << "the first-start flag stays set for the whole run";
    bench.Seconds(0.1);
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        EXPECT_EQ(lobby.bannerPanel.Get(), banner.Get()) << "the banner window is reused";
        EXPECT_TRUE(banner->IsOpen());
        // Inactive objects are included in these counts, so a hidden duplicate would show up as 2.
        EXPECT_EQ(lobby.DefaultUIGO->GetComponentsInChildren<BannerPanel>(true).size(), 1u);
        EXPECT_EQ(lobby.DefaultUIGO->GetComponentsInChildren<UserDefaultPanel>(true).size(), 1u);
        EXPECT_EQ(lobby.modelViewer->avatarObject->GetComponentsInChildren<AvatarController>(true).size(), 1u);
        EXPECT_EQ(lobby.modelViewer->avatarController->GetTransform().LocalPosition(),
                  (platform::Vector3{0, 0.5f, 1}));
    });
}

// Everything that follows the refresh must wait for its success: the player's panel, the avatar,
// the music and the connection to the realtime service.
TEST_F(RoomStartTest, ARefreshThatKeepsFailingStartsNothingElseAndKeepsTheNotice) {
    // No count is given, unlike the single failure used for the friend list, so the retries fail
    // as well.
    ASSERT_TRUE(bench.stand.FailCalls("GetUserData"));
    Load(true, {});
    // At least two calls, because the request is repeated after a failure. The checks below thus
    // hold after a retry too.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("GetUserData") >= 2; }));
    bench.Seconds(0.2);
    EXPECT_EQ(Box(), "提示: 載入中……");
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        EXPECT_EQ(lobby.userDefaultPanel.Get(), nullptr);
        EXPECT_EQ(lobby.modelViewer->avatarController.Get(), nullptr);
        EXPECT_FALSE(MusicManager::getMusicEmitter()->GetComponent<platform::SoundSource>()->IsPlaying());
        // The realtime client has been created but has not gone on to connect.
        EXPECT_EQ(platform::net::MultiplayerClient::Get().State(), platform::net::ClientState::PeerCreated);
    });
}

// The whole round trip. On the way out the room stays loaded and is only hidden, while on the way
// back it is loaded anew, and the handle taken before the trip tells the two apart.
TEST_F(RoomStartTest, TheSwitchLeadsToTheHeadquartersWithTheFriendsAndTheirLossBringsTheRoomBack) {
    // A second account, made the first one's friend.
    const std::string friendUID = bench.server.WithWorld([](GameWorld& world) {
        AccountWorld::Account& account = world.Part<AccountWorld>().NewAccount("device-Friend");
        account.name = "Friend";
        return account.uid;
    });
    ASSERT_TRUE(bench.stand.Player(friendUID));
    // Made friends on the server before the switch, since the list is asked for on the way out.
    ASSERT_TRUE(bench.stand.MakeFriends(uid, friendUID));
    // GoLobby loads the scene by this name, so it has to be registered before the switch is
    // pressed.
    bench.On(0, [&] { bench.Engine(0).Scenes().RegisterScene(LobbyMode::kLobbyScene, LobbyMain::BuildScene); });
    Load(true, {"AvatarData"});
    ASSERT_TRUE(bench.StepUntil([&] { return Lobby() != nullptr; }));
    ASSERT_TRUE(Ready());
    // Refers to this very room and becomes empty when it is destroyed.
    platform::Handle<LobbyMode> room = bench.On(0, [] { return LobbyMode::instance()->HandleOf<LobbyMode>(); });
    // Finds the room anew at each call, because the one it starts with is replaced before the end
    // of the test.
    auto caption = [&] { return bench.On(0, [] { return LobbyMode::instance()->switchPositionSprite->Text(); }); };
    EXPECT_EQ(caption(), "去總部");

    ASSERT_NE(bench.Tap(0, "UI Root/UIRootUI/SwitchPosition"), nullptr);
    // The caption and the notice change with the press itself, long before the lobby is there.
    EXPECT_EQ(caption(), "回房間");
    EXPECT_EQ(Box(), "提示: 前往總部中……");
    // The scene and the friend list arrive independently, in either order, so both are waited for.
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] { return LobbyMain::Instance() != nullptr && ClientData::instance().myFriend.has_value(); });
    }));
    // The objects to be shown in the lobby are switched on only after the load has finished, hence
    // one more short wait.
    bench.Seconds(0.1);
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        EXPECT_EQ(&lobby, room.Get()) << "the room stays loaded beneath";
        EXPECT_FALSE(lobby.isMyRoom);
        for (auto& hidden : lobby.NeedCloseToLobby) EXPECT_FALSE(hidden->ActiveSelf()) << hidden->Name();
        for (auto& shown : lobby.NeedOpenAfterToLobby) EXPECT_TRUE(shown->ActiveSelf()) << shown->Name();
        ASSERT_EQ(ClientData::instance().myFriend->size(), 1u);
        EXPECT_EQ(ClientData::instance().myFriend->front().UID, friendUID);
        EXPECT_NE(bench.Engine(0).Scenes().GetSceneByName(LobbyMode::kRoomScene), nullptr);
    });
    const auto& sent = bench.server.Calls();
    // Finds the first friend request, to check that it asked for the player's own friends.
    auto asked = std::find_if(sent.begin(), sent.end(), [](const auto& c) { return c.function == "GetFriendList"; });
    ASSERT_NE(asked, sent.end());
    EXPECT_EQ(asked->Param().at("type"), "MyFriend");

    // Back: the lobby disconnects, says so in the room's box and loads the room alone again. (The lobby's
    // join of a social room would close the "GoingToLobby" notice; the test closes it without waiting.)
    bench.On(0, [] { LobbyMode::instance()->msgBoxPanel->Close(); });
    ASSERT_NE(bench.Tap(0, "UI Root/UIRootUI/SwitchPosition"), nullptr);
    EXPECT_EQ(caption(), "去總部");
    ASSERT_TRUE(bench.StepUntil([&] { return Box() == "提示: 與伺服器的連線中斷"; }));
    ASSERT_TRUE(bench.StepUntil([&] {
        // Three signs that the room was replaced and not just shown again: there is a router, the
        // old one is gone, and the lobby is gone.
        return bench.On(0, [&] { return LobbyMode::instance() && !room && !LobbyMain::Instance(); });
    }));
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        // The new room starts from its own defaults, so the direction and the caption fit each
        // other again.
        EXPECT_TRUE(lobby.isMyRoom);
        EXPECT_EQ(lobby.switchPositionSprite->Text(), "去總部");
        // One scene is left, so neither the lobby nor the old room remains loaded beneath.
        EXPECT_EQ(bench.Engine(0).Scenes().SceneCount(), 1);
    });
}

// The friend reply reports a failure here, so the callback must leave the stored list as it is.
TEST_F(RoomStartTest, AFailedFriendListLeavesThePreviousOne) {
    // Only one failure is set, and the trip sends only one request.
    ASSERT_TRUE(bench.stand.FailCalls("GetFriendList", 1));
    bench.On(0, [&] { bench.Engine(0).Scenes().RegisterScene(LobbyMode::kLobbyScene, LobbyMain::BuildScene); });
    Load(true, {"AvatarData"});
    ASSERT_TRUE(bench.StepUntil([&] { return Lobby() != nullptr; }));
    ASSERT_TRUE(Ready());
    bench.On(0, [&] {
        APIData::UserDataResponse kept;
        kept.UID = "kept-friend";
        // Stored before the switch. The request goes out half a second into the trip, so this is
        // the list its reply would replace.
        ClientData::instance().myFriend = std::vector<APIData::UserDataResponse>{kept};
        LobbyMode::instance()->SwitchPosition();
    });
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("GetFriendList") == 1; }));
    // The call is counted when it reaches the server. This wait gives the failed reply time to
    // come back to the client.
    bench.Seconds(0.5);
    bench.On(0, [&] {
        ASSERT_TRUE(ClientData::instance().myFriend.has_value());
        ASSERT_EQ(ClientData::instance().myFriend->size(), 1u);
        EXPECT_EQ(ClientData::instance().myFriend->front().UID, "kept-friend");
    });
}

// Runs each button with a label of its own and reads what the relay manager was told to start. The
// PVP case has an unreadable id on purpose: that button does not look at the labels.
TEST_F(RoomStartTest, TheDebugButtonsStartTheStageOfTheirLabelsAndNothingForAnIdThatIsNoNumber) {
    using Kind = RelayManager::StageType;
    struct Case {
        void (LobbyMode::*press)();
        const char* id;
        // None means that nothing was started.
        Kind kind;
        int stage;
    };
    const Case cases[] = {
        {&LobbyMode::SinglePlayGame, "x1", Kind::None, 0},
        {&LobbyMode::MultiPlayGame, "", Kind::None, 0},
        {&LobbyMode::SinglePlayGame, "1", Kind::Stage, 1},
        {&LobbyMode::MultiPlayGame, "2", Kind::Stage, 2},
        {&LobbyMode::PVPGame, "x", Kind::PVP, 0},
    };
    Load(true, {"AvatarData"});
    ASSERT_TRUE(bench.StepUntil([&] { return Lobby() != nullptr; }));
    ASSERT_TRUE(Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        bench.On(0, [&] {
            // Cleared for each case, since these values are shared and a start from the case
            // before would pass for this one's.
            RelayManager::stageType() = Kind::None;
            RelayManager::stageArea() = "";
            RelayManager::stageID() = 0;
            LobbyMode& lobby = *LobbyMode::instance();
            lobby.stageID->SetText(c.id);
            (lobby.*c.press)();
            EXPECT_EQ(RelayManager::stageType(), c.kind);
            if (c.kind == Kind::Stage) {
                // The area comes from the room's own group label, which the test leaves as it was
                // built; only the id changes from case to case.
                EXPECT_EQ(RelayManager::stageArea(), "8000001");
                EXPECT_EQ(RelayManager::stageID(), c.stage);
            }
            // Each start shows its waiting notice in the relay manager's own box.
            EXPECT_EQ(RelayManager::GetInstance()->msgBoxPanel->Object().ActiveInHierarchy(), c.kind != Kind::None);
            // Closed so that the next case begins with the box hidden. A case that starts nothing
            // would otherwise find the old notice.
            RelayManager::GetInstance()->msgBoxPanel->Close();
        });
    }
}

// A list of lines and a single line go through two forms of AddChat and must end up as paragraphs
// in the order given: two and then one make three.
TEST_F(RoomStartTest, ChatLinesOfBothFormsGoToTheRoomsChatList) {
    Load(true, {"AvatarData"});
    ASSERT_TRUE(bench.StepUntil([&] { return Lobby() != nullptr; }));
    // Needs only the room itself, so the test does not wait for the refresh or the realtime lobby.
    bench.On(0, [&] {
        LobbyMode& lobby = *LobbyMode::instance();
        EXPECT_TRUE(lobby.chatTextList->Paragraphs().empty());
        lobby.AddChat(std::vector<std::string>{"[大廳] A: hi", "[大廳] B: yo"});
        lobby.AddChat(std::string("[密] C: psst"));
        EXPECT_EQ(lobby.chatTextList->Paragraphs(),
                  (std::vector<std::string>{"[大廳] A: hi", "[大廳] B: yo", "[密] C: psst"}));
    });
}

}  // namespace
