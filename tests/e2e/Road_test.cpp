// The player's road end to end on the local stack (the stand-in game server, the content server with the
// fixture master data and packs, the realtime and the chat services, each on a free loopback port): new
// players start the client on fresh data folders and go, side by side, through start-up, title, terms,
// log-in with a new account, the downloads and character creation to their own rooms, then into the 3D
// lobby, where each sees the others' avatars and one's chat line reaches the others; the quest window;
// one creates a stage room and the others join it by name and ready up. A battle of as many client
// engines on the same stack is then played to its verdict by the fighters' own AI, and every client must
// end with the same totals as the others and as the stand-in recorded.
// Each step is logged as it is reached, so a failure names the step where the road stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/chat/ChatUI.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/screens/quest/QuestOverview.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UITextList.h"
#include "tests/e2e/RoadBattleContent.h"
#include "tests/e2e/RoadClients.h"
#include "tools/battle_agreement/BattleAgreement.h"
#include "tools/game_server/TestInterface.h"
#include "tools/local_stack/LocalStack.h"

namespace {

using platform::net::MultiplayerClient;

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        LocalStack::Options options;
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.workFolder = work.Path() / "stack";
        options.extraPacks = RoadBattlePacks();
        options.replacedTables = RoadStageTables();
        auto started = LocalStack::Start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        stack = std::move(started).value();
        RoadStep("local stack up: game server port " + std::to_string(stack->GameServerPort()) + ", realtime " +
                 stack->RealtimeAddress() + ", chat " + stack->ChatAddress());
    }
    void TearDown() override { road.reset(); }

    // The new players' clients, all at once, from the boot scene to their own rooms.
    void ToTheRooms(const std::vector<std::string>& players) {
        const int accountsBefore = stack->Game().CallCount("CreateAvatar");
        road = std::make_unique<RoadClients>(*stack, work.Path(), players);
        ASSERT_TRUE(road->Until("start-up, log-in, download and character creation to the room", [&] {
            for (int i = 0; i < road->Count(); ++i)
                if (!road->Logged(i, "Room ready for ") || !road->RoomIdle(i)) return false;
            return true;
        }));
        for (int i = 0; i < road->Count(); ++i)
            EXPECT_EQ(road->At(i).lastScene, "5_MyRoom") << players[static_cast<size_t>(i)];
        EXPECT_EQ(stack->Game().CallCount("CreateAvatar"), accountsBefore + static_cast<int>(players.size()));
        RoadStep("every player in the room (5_MyRoom)");
    }

    int Actor(int i) {
        return road->On(i, [] { return MultiplayerClient::Get().LocalPlayer().ActorNumber(); });
    }
    std::string RoomOf(int i) {
        return road->On(i, [] {
            const platform::net::Room* room = MultiplayerClient::Get().CurrentRoom();
            return room ? room->Name() : std::string();
        });
    }
    // The actors whose avatars client i draws in the headquarters, each a copy named after its actor.
    std::set<int> Drawn(int i) {
        return road->On(i, [] {
            std::set<int> out;
            if (LobbyMain* lobby = LobbyMain::Instance())
                for (const auto& [actor, copy] : lobby->otherPlayers)
                    if (copy && copy->ActiveInHierarchy() && copy->Name() == "User" + std::to_string(actor))
                        out.insert(actor);
            return out;
        });
    }

    // Every player taps the room's switch to the headquarters; all meet in one social room, and each
    // draws every other player's avatar beside its own.
    void ToTheLobby() {
        for (int i = 0; i < road->Count(); ++i) {
            RoadStep(road->At(i).name + " taps " + LobbyMode::kToHeadquarters);
            ASSERT_NE(road->Tap(i, road->PathOfButton(i, "SwitchPosition")), nullptr) << road->Where(i);
        }
        ASSERT_TRUE(road->Until("the 3D lobby: everybody in one social room with the own avatar", [&] {
            for (int i = 0; i < road->Count(); ++i) {
                const bool mine = road->On(i, [] { return LobbyMain::Instance() && LobbyMain::Instance()->myPlayer.Get(); });
                if (!mine || RoomOf(i).rfind("Lobby", 0) != 0 || RoomOf(i) != RoomOf(0) || !road->RoomIdle(i))
                    return false;
            }
            return true;
        }));
        RoadStep("everybody in the social room " + RoomOf(0));
        ASSERT_TRUE(road->Until("the 3D lobby: each client draws the others' avatars", [&] {
            for (int i = 0; i < road->Count(); ++i) {
                std::set<int> others;
                for (int k = 0; k < road->Count(); ++k)
                    if (k != i) others.insert(Actor(k));
                if (Drawn(i) != others) return false;
            }
            return true;
        }));
        RoadStep("each client draws the other players' avatars");
    }

    // Player `from` opens the chat window, sends a line on the lobby channel, and every other player's
    // room chat shows it.
    void ChatLine(int from, const std::string& text) {
        ASSERT_NE(road->Tap(from, road->PathOfButton(from, "ChatButton")), nullptr) << road->Where(from);
        ASSERT_TRUE(road->Until("the chat window opens on the lobby channel", [&] {
            return road->On(from, [] {
                ChatUI* window = ChatUI::instance();
                return window && window->IsOpen() && window->selectedChannelName == "大廳";
            });
        }));
        const std::string input = road->On(from, [&] { return road->PathOf(ChatUI::instance()->chatInput->Object()); });
        ASSERT_TRUE(road->Type(from, input, text));
        ASSERT_NE(road->Tap(from, road->PathOfButton(from, "Send")), nullptr);
        RoadStep(road->At(from).name + " sends \"" + text + "\" on the lobby channel");
        ASSERT_TRUE(road->Until("the chat line reaches the other players", [&] {
            for (int i = 0; i < road->Count(); ++i) {
                if (i == from) continue;
                const bool shown = road->On(i, [&] {
                    LobbyMode* lobby = LobbyMode::instance();
                    if (!lobby || !lobby->chatBox) return false;
                    for (const std::string& line : lobby->chatBox->Paragraphs())
                        if (line.find(": " + text) != std::string::npos) return true;
                    return false;
                });
                if (!shown) return false;
            }
            return true;
        }));
        RoadStep("the line reached every other player's room chat");
        ASSERT_NE(road->Tap(from, road->PathOfButton(from, "Close")), nullptr);
        ASSERT_TRUE(road->Until("the chat window closes", [&] {
            return road->On(from, [] { return !ChatUI::instance() || !ChatUI::instance()->IsOpen(); });
        }));
    }

    // Player i opens the quest window from the room's button: the first area's first stage is shown.
    void OpenQuest(int i) {
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "QuestButton")), nullptr) << road->Where(i);
        ASSERT_TRUE(road->Until("the quest window of " + road->At(i).name, [&] {
            return road->RoomIdle(i) && road->On(i, [] {
                       QuestInformation* info = LobbyMode::instance()->questInformation.Get();
                       return QuestOverview::Registered() != nullptr && info && info->Object().ActiveInHierarchy();
                   });
        }));
        // The window pops in first.
        road->Seconds(0.6);
        RoadStep(road->At(i).name + " sees the quest window");
    }
    std::string QuestPath(int i, const std::string& below) {
        return road->On(i, [&] { return road->PathOf(LobbyMode::instance()->questInformation->Object()) + "/" + below; });
    }
    bool InArena(int i, const std::string& room) {
        return road->On(i, [&] {
            const platform::net::Room* current = MultiplayerClient::Get().CurrentRoom();
            return platform::Scenes().ActiveSceneName() == "20_Arena" && ArenaMain::Instance() && current &&
                   (room.empty() || current->Name() == room);
        });
    }
    // Player i types the room's name into the room-name prompt the tapped button opened, and joins.
    void JoinByName(int i, const std::string& opener, const std::string& room) {
        ASSERT_NE(road->Tap(i, opener), nullptr) << road->Where(i);
        ASSERT_TRUE(road->Until("the room-name prompt of " + road->At(i).name,
                                [&] { return road->RoomBox(i) == "加入房間|請輸入房間名稱"; }));
        road->Seconds(0.5);
        const std::string input = road->On(i, [&] { return road->PathOf(LobbyMode::instance()->msgBoxPanel->input->Object()); });
        const std::string yes = road->On(i, [&] { return road->PathOf(*LobbyMode::instance()->msgBoxPanel->YesButton.Get()); });
        ASSERT_TRUE(road->Type(i, input, room));
        ASSERT_NE(road->Tap(i, yes), nullptr);
        ASSERT_TRUE(road->Until(road->At(i).name + " joins the stage room " + room + " by name",
                                [&] { return InArena(i, room); }));
        RoadStep(road->At(i).name + " joined " + room + " by name");
    }
    int State(int i) {
        return road->On(i, [] { return ArenaReferee::Instance() ? static_cast<int>(ArenaReferee::Instance()->GameState) : -1; });
    }

    // What client i's referee holds: the match state, each fighter's HP and action state, the totals.
    std::string Fight(int i) {
        return road->On(i, [&] {
            std::string out = "frame " + std::to_string(road->Engine(i).GetTime().FrameCount());
            ArenaReferee* referee = ArenaReferee::Instance();
            if (!referee) return out + ", no referee";
            out += ", state " + std::to_string(static_cast<int>(referee->GameState));
            for (const auto& [name, network] : referee->actorNetwork)
                if (ArenaNetwork* net = network.Get()) {
                    ActionActor* fighter = net->actionActorScript.Get();
                    out += "; " + name + " HP " + std::to_string(net->Status("HP")) + " state " +
                           std::to_string(fighter ? fighter->CurrentActionState() : -1);
                }
            for (const auto& [name, total] : referee->totalDamage)
                out += "; damage " + name + " " + std::to_string(total);
            return out;
        });
    }

    battle_agreement::BattleResult Battle(battle_agreement::BattleKind kind) {
        battle_agreement::BattleOptions options;
        options.kind = kind;
        options.seed = 11;
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.realtimeAddress = stack->RealtimeAddress();
        options.gameServer = &stack->Game();
        options.log = [](const std::string& line) { RoadStep("battle: " + line); };
        battle_agreement::BattleResult result = battle_agreement::PlayBattle(options);
        RoadStep(battle_agreement::Describe(options, result));
        return result;
    }

    platform::testing::TempFolder work{"e2e-road"};
    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<RoadClients> road;
};

TEST_F(Road, ThreeNewPlayersMeetInTheLobbyFormAStageRoomByNameAndAStageBattleAgreesOnEveryClientAndTheStandIn) {
    const auto started = std::chrono::steady_clock::now();
    ToTheRooms({"P1", "P2", "P3"});
    if (HasFatalFailure()) return;
    ToTheLobby();
    if (HasFatalFailure()) return;
    ChatLine(0, "hello-road");
    if (HasFatalFailure()) return;

    OpenQuest(0);
    if (HasFatalFailure()) return;
    ASSERT_NE(road->Tap(0, QuestPath(0, "Battle/Create/CreateRoom")), nullptr);
    ASSERT_TRUE(road->Until("P1 creates the stage room", [&] { return InArena(0, ""); }));
    const std::string room = RoomOf(0);
    RoadStep("P1 created the stage room " + room);
    EXPECT_EQ(room.size(), 6u);
    OpenQuest(1);
    if (HasFatalFailure()) return;
    JoinByName(1, QuestPath(1, "Battle/Create/JoinByName"), room);
    if (HasFatalFailure()) return;
    JoinByName(2, road->PathOfButton(2, "JoinRoomButton"), room);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road->Until("the master sees three players in the room", [&] {
        return road->On(0, [] { return MultiplayerClient::Get().CurrentRoom()->PlayerCount(); }) == 3;
    }));

    // The room screen has no ready control of its own: the members ready up through the controller's
    // start request, which the master's own request then turns into the battle's start.
    for (int i = 1; i < 3; ++i)
        road->On(i, [] { ArenaMain::Instance()->RequestGameStart(); });
    ASSERT_TRUE(road->Until("both members ready", [&] {
        return road->On(0, [] {
            int ready = 0;
            for (const auto& member : MultiplayerClient::Get().CurrentRoom()->Players()) {
                bool flag = false;
                if (member->TryGetProperty("Ready", flag) && flag) ++ready;
            }
            return ready;
        }) == 2;
    }));
    RoadStep("P2 and P3 are ready");
    road->On(0, [] { ArenaMain::Instance()->RequestGameStart(); });
    ASSERT_TRUE(road->Until("the stage battle starts on every client", [&] {
        for (int i = 0; i < 3; ++i)
            if (State(i) != static_cast<int>(ArenaGameState::GameStart)) return false;
        return true;
    }));
    RoadStep("the stage battle started on every client");
    for (int i = 0; i < 3; ++i)
        road->On(i, [&] {
            platform::SceneObject* me = ArenaMain::Instance()->myGameObject.Get();
            ActionActor* fighter = me ? me->GetComponent<ActionActor>() : nullptr;
            if (fighter)
                RoadStep(road->At(i).name + " fights with skills " + std::to_string(fighter->SkillID_Q) + " " +
                         std::to_string(fighter->SkillID_W) + " " + std::to_string(fighter->SkillID_E) + " " +
                         std::to_string(fighter->SkillID_R) + " " + std::to_string(fighter->SkillID_T));
        });

    // Each player hands its fighter to its own AI with the battle screen's auto button.
    const size_t reportsBefore = StandInTestInterface(stack->Game()).ExitBattleReports().size();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "AutoPlay")), nullptr) << road->Where(i);
    ASSERT_TRUE(road->Until("the stage battle runs to its end on every client", [&] {
        for (int i = 0; i < 3; ++i)
            if (State(i) != static_cast<int>(ArenaGameState::Result)) return false;
        return StandInTestInterface(stack->Game()).ExitBattleReports().size() >= reportsBefore + 3;
    }, 90)) << Fight(0);
    RoadStep("the stage battle ended on every client and each reported it");

    const battle_agreement::BattleResult result = Battle(battle_agreement::BattleKind::Stage);
    ASSERT_EQ(result.failure, "");
    EXPECT_TRUE(result.agreed) << result.difference;
    EXPECT_EQ(result.recordDifference, "");
    EXPECT_EQ(result.clients.size(), 3u);
    EXPECT_GE(stack->Game().CallCount("ExitBattle"), 3);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 120);
}

TEST_F(Road, TwoNewPlayersMeetInTheLobbyAndARankedBattleEndsWithOneVerdict) {
    const auto started = std::chrono::steady_clock::now();
    ToTheRooms({"R1", "R2"});
    if (HasFatalFailure()) return;
    ToTheLobby();
    if (HasFatalFailure()) return;
    const battle_agreement::BattleResult result = Battle(battle_agreement::BattleKind::Ranked);
    ASSERT_EQ(result.failure, "");
    EXPECT_TRUE(result.agreed) << result.difference;
    EXPECT_EQ(result.recordDifference, "");
    EXPECT_EQ(stack->Game().CallCount("ExitPvP"), 2);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 120);
}

}  // namespace
