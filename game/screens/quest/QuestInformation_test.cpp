#include "game/screens/quest/QuestInformation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "game/arena/ArenaMain.h"
#include "game/arena/UIGameRoom.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/UserDefaultPanel.h"
#include "game/screens/quest/QuestOverview.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextInput.h"

namespace {

// The stage panel of the fixture's first area, stage 1 (script "testStage": a slime and twice the forest
// king, whose name has no caption), on one or two clients against the stand-in and the in-process realtime service.
class StagePanelTest : public ::testing::Test {
protected:
    explicit StagePanelTest(int clients = 1) : bench(clients) {
        for (int i = 0; i < clients; ++i) {
            seq.push_back(bench.SignIn(i, "Tester" + std::to_string(i + 1)));
            EXPECT_TRUE(bench.stand.SetAccount(seq[i], 30, 300));
        }
    }
    void Enter(int client) { ASSERT_TRUE(bench.EnterRoom(client)); }
    void OpenQuest(int client) {
        bench.On(client, [] { LobbyMode::instance()->OpenQuestOverviewPanel(); });
        ASSERT_TRUE(bench.StepUntil([&] {
            return bench.BusyCount(client) == 0 && bench.On(client, [] { return QuestOverview::Registered() != nullptr; });
        }));
        bench.Seconds(0.6);
    }
    QuestInformation* Info(int client) {
        return bench.On(client, [] { return LobbyMode::instance()->questInformation.Get(); });
    }
    std::string InfoPath(int client, const std::string& below) {
        return bench.On(client, [&] { return bench.PathOf(Info(client)->Object()) + "/" + below; });
    }
    MsgBoxPanel* Box(int client) {
        return bench.On(client, [] { return LobbyMode::instance()->msgBoxPanel.Get(); });
    }
    // "title|message" of the room's box, "" while it is closed.
    std::string BoxText(int client) {
        return bench.On(client, [&] {
            MsgBoxPanel* box = LobbyMode::instance() ? LobbyMode::instance()->msgBoxPanel.Get() : nullptr;
            return box && box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    }
    std::string RoomOf(int client) {
        return bench.On(client, [] {
            const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
            return room ? room->Name() : std::string();
        });
    }
    bool InArena(int client) {
        return bench.On(client, [&] {
            return bench.Engine(client).Scenes().ActiveSceneName() == "20_Arena" && ArenaMain::Instance() &&
                   platform::net::MultiplayerClient::Get().InRoom();
        });
    }
    // Back from the battle room to the player's room, with its refresh done and the realtime client back
    // in the default lobby. The player data kept from before the battle proves nothing: the refresh has
    // answered once the room's top bar exists, and its "Loading" box has closed; until then the box covers
    // whatever the test opens.
    void Leave(int client) {
        bench.On(client, [] { ArenaMain::Instance()->QuitGame(); });
        ASSERT_TRUE(bench.StepUntil([&] {
            return bench.On(client, [&] {
                LobbyMode* lobby = LobbyMode::instance();
                return bench.Engine(client).Scenes().ActiveSceneName() == "5_MyRoom" && lobby &&
                       lobby->userDefaultPanel && lobby->msgBoxPanel &&
                       !lobby->msgBoxPanel->Object().ActiveInHierarchy() &&
                       platform::net::MultiplayerClient::Get().InLobby();
            }) && bench.BusyCount(client) == 0;
        }));
        bench.Seconds(1);
    }

    ScreenBench bench;
    std::vector<std::string> seq;
};

TEST_F(StagePanelTest, TheEnemyAndLootPopUpsListTheScriptsFightersAndTheirLootOnce) {
    Enter(0);
    OpenQuest(0);
    ASSERT_NE(bench.Tap(0, InfoPath(0, "Battle/EnemyButton")), nullptr);
    EXPECT_EQ(BoxText(0), "出現敵人|森林史萊姆\n\"NPCName_9000002\"\n");
    bench.On(0, [&] {
        EXPECT_FALSE(Box(0)->YesButton->ActiveSelf());
        EXPECT_TRUE(Box(0)->CancelButton->ActiveSelf()) << "only the acknowledgement";
        Box(0)->CancelCallback();
    });
    // The forest king drops the enhancing stone too: it is listed once. Every loot id is named as an item.
    ASSERT_NE(bench.Tap(0, InfoPath(0, "Battle/LootButton")), nullptr);
    EXPECT_EQ(BoxText(0), "可能掉落|強化石\n高級強化石\n\"ItemName_1000003\"\n");
    bench.On(0, [&] { Box(0)->CancelCallback(); });

    // A script without fighters lists "none"; a closed panel has no row and only hides its sub-panels.
    bench.On(0, [&] {
        QuestInformation* info = Info(0);
        info->SIDI->script = "noFightersHere";
        info->OpenEnemyInfo();
        EXPECT_EQ(Box(0)->Message->Text(), "無");
        info->OpenLootInfo();
        EXPECT_EQ(Box(0)->Message->Text(), "無") << "the loot follows the rebuilt enemy list";
        Box(0)->CancelCallback();
        info->CloseStageInfo();
        info->enemyInfoObject->SetActive(true);
        info->OpenEnemyInfo();
        EXPECT_FALSE(info->enemyInfoObject->ActiveSelf());
        EXPECT_FALSE(Box(0)->Object().ActiveInHierarchy());
    });
}

// Holds the stand-in in real time from construction for a while (every answer waits), as a slow machine
// does while the frames go on.
class LateStandIn {
public:
    LateStandIn(GameServer& server, std::chrono::milliseconds hold) {
        std::future<void> holding = held_.get_future();
        thread_ = std::thread([this, &server, hold] {
            server.WithWorld([&](GameWorld&) {
                held_.set_value();
                std::this_thread::sleep_for(hold);
            });
        });
        holding.wait();
    }
    ~LateStandIn() { thread_.join(); }

private:
    std::promise<void> held_;
    std::thread thread_;
};

class RoomRoadsTest : public StagePanelTest {
protected:
    RoomRoadsTest() : StagePanelTest(2) {}
};

TEST_F(RoomRoadsTest, CreateRandomJoinAndJoinByNameMeetInOneBattleRoom) {
    // The joiner has no action points: joining never asks for them.
    EXPECT_TRUE(bench.stand.SetAccount(seq[1], 0, 300));
    Enter(0);
    Enter(1);
    OpenQuest(0);
    ASSERT_NE(bench.Tap(0, InfoPath(0, "Battle/Create/CreateRoom")), nullptr);
    ASSERT_TRUE(bench.StepUntil([&] { return InArena(0); }));
    const std::string room = RoomOf(0);
    EXPECT_EQ(room.size(), 6u);
    bench.On(0, [] {
        const platform::Json& props = platform::net::MultiplayerClient::Get().CurrentRoom()->CustomProperties();
        EXPECT_EQ(props.value("StageArea", ""), "8000001");
        EXPECT_EQ(props.value("StageID", 0), 1);
    });

    OpenQuest(1);
    ASSERT_NE(bench.Tap(1, InfoPath(1, "Battle/Create/RandomJoin")), nullptr);
    ASSERT_TRUE(bench.StepUntil([&] { return InArena(1) && RoomOf(1) == room; }));
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] { return platform::net::MultiplayerClient::Get().CurrentRoom()->PlayerCount(); }) == 2;
    }));

    // The master views the member's equipment: the stand-in answers with that player's data, and the
    // equipment scene opens read-only over the battle.
    bench.On(0, [] {
        UIGameRoom* screen = UIGameRoom::GetInstance();
        platform::SceneObject* view = platform::Scenes().Find("UI Root/UIGameRoom/GameRoomPanel/Player2/View/1");
        ASSERT_NE(view, nullptr);
        screen->ViewPlayer(view);
        EXPECT_EQ(ArenaMain::Instance()->msgBoxPanel->Message->Text(), "載入中……");
    });
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [&] { return bench.Engine(0).Scenes().GetSceneByName("15_Status") != nullptr; });
    }));
    bench.On(0, [&] {
        const auto& others = ClientData::instance().otherUsers;
        ASSERT_TRUE(others && others->size() == 1);
        EXPECT_FALSE(ArenaMain::Instance()->msgBoxPanel->Object().ActiveInHierarchy());
    });

    // By name through the box's prompt: letters and digits only, at most 8.
    Leave(1);
    OpenQuest(1);
    ASSERT_NE(bench.Tap(1, InfoPath(1, "Battle/Create/JoinByName")), nullptr);
    EXPECT_EQ(BoxText(1), "加入房間|請輸入房間名稱");
    // The box pops in first.
    bench.Seconds(0.5);
    const std::string inputPath = bench.On(1, [&] { return bench.PathOf(Box(1)->input->Object()); });
    ASSERT_TRUE(bench.On(1, [&] { return bench.Driver(1).Type(inputPath, "-" + room + "_xyz"); }));
    EXPECT_EQ(bench.On(1, [&] { return Box(1)->input->Value(); }), room + "xy");
    bench.On(1, [&] { Box(1)->input->SetValue(room); });
    const std::string yesPath = bench.On(1, [&] { return bench.PathOf(*Box(1)->YesButton.Get()); });
    platform::SceneObject* yes = bench.Tap(1, yesPath);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(bench.PathOf(*yes), yesPath);
    ASSERT_TRUE(bench.StepUntil([&] { return InArena(1) && RoomOf(1) == room; }));

    // By name through the join dialog, with the stand-in answering the room's refresh late.
    LateStandIn late(bench.server, std::chrono::seconds(3));
    Leave(1);
    QuestJoinRoomInputBox* dialog = bench.On(1, [] { return LobbyMode::instance()->questJoinRoomInputBox.Get(); });
    ASSERT_NE(dialog, nullptr);
    int closed = 0;
    bench.On(1, [&] { dialog->Open(-5566, [&](QuestJoinRoomInputBox* self) { closed += self == dialog; }); });
    bench.Seconds(0.3);
    const std::string dialogPath = bench.On(1, [&] { return bench.PathOf(dialog->Object()); });
    ASSERT_TRUE(bench.On(1, [&] { return bench.Driver(1).Type(dialogPath + "/Name", room); }));
    platform::SceneObject* join = bench.Tap(1, dialogPath + "/Join");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(bench.PathOf(*join), dialogPath + "/Join") << "nothing covers the dialog";
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(bench.StepUntil([&] { return InArena(1) && RoomOf(1) == room; }));
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [] { return platform::net::MultiplayerClient::Get().CurrentRoom()->PlayerCount(); }) == 2;
    }));
}

TEST_F(RoomRoadsTest, TheJoinDialogWithoutANameOnlyCloses) {
    Enter(1);
    QuestJoinRoomInputBox* dialog = bench.On(1, [] { return LobbyMode::instance()->questJoinRoomInputBox.Get(); });
    ASSERT_NE(dialog, nullptr);
    bench.On(1, [&] { dialog->Open(-5566, nullptr); });
    bench.Seconds(0.3);
    const std::string dialogPath = bench.On(1, [&] { return bench.PathOf(dialog->Object()); });
    ASSERT_NE(bench.Tap(1, dialogPath + "/Join"), nullptr);
    bench.Seconds(1);
    EXPECT_FALSE(bench.On(1, [&] { return dialog->Object().ActiveSelf(); }));
    EXPECT_EQ(bench.On(1, [&] { return bench.Engine(1).Scenes().ActiveSceneName(); }), "5_MyRoom");
}

}  // namespace
