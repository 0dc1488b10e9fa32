// The player's road end to end on the local stack (the stand-in game server, the content server with the
// fixture master data and packs, the realtime and the chat services, each on a free loopback port): new
// players start the client on fresh data folders and go, side by side, through start-up, title, terms,
// log-in with a new account, the downloads and character creation to their own rooms, then into the 3D
// lobby, where each sees the others' avatars and one's chat line reaches the others. In the stage run one
// player creates a stage room from the quest window, the others join it by name and ready up, and the
// three fight the stage script's enemies with their fighters on auto; every client ends with the same
// referee totals, which the master's battle log at the stand-in matches, and after the rewards, back in
// the 3D lobby, each backpack lists the loot the stand-in granted. In the ranked run two players walk up
// to the lobby's arena keeper, take its ranked option into waiting rooms of their own and sign up; the
// stand-in pairs them, both move to the match room and fight on auto to one verdict, which both clients'
// totals and the stand-in's "ExitPvP" records share.
// Each step is logged as it is reached, so a failure names the step where the road stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/story/EventMode.h"
#include "game/lobby/story/EventOptionCard.h"
#include "game/realtime/RelayManager.h"
#include "game/services/ui/BaseScrollView.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/ui/UIDriver.h"
#include "tools/game_server/AccountFunctions.h"
#include "game/screens/chat/ChatUI.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/UISelector.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/screens/quest/QuestOverview.h"
#include "game/screens/quest/StageRewardPanel.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLines.h"
#include "tests/e2e/RoadBattleContent.h"
#include "tests/e2e/RoadClients.h"
#include "tools/battle_agreement/BattleAgreement.h"
#include "tools/game_server/TestInterface.h"
#include "tools/local_stack/LocalStack.h"

namespace {

using platform::net::MultiplayerClient;

// The enhancing stone of the fixture items: the stand-in's stage loot on the road.
constexpr int kLoot = 10000001;

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        LocalStack::Options options;
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.workFolder = work.Path() / "stack";
        options.extraPacks = RoadBattlePacks();
        options.replacedTables = RoadTables();
        for (const auto& [name, json] : MoreTables())
            options.replacedTables[name] = json;
        auto started = LocalStack::Start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        stack = std::move(started).value();
        RoadStep("local stack up: game server port " + std::to_string(stack->GameServerPort()) + ", realtime " +
                 stack->RealtimeAddress() + ", chat " + stack->ChatAddress());
    }
    void TearDown() override { road.reset(); }
    virtual std::map<std::string, std::string> MoreTables() const { return {}; }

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

    // The stones the stand-in holds for the player.
    int Stones(const std::string& uid) {
        auto player = StandInTestInterface(stack->Game()).Player(uid);
        int amount = 0;
        if (player.ok())
            for (const auto& item : player->item.value_or(std::vector<ClientDataRecords::Item>{}))
                if (item.id == kLoot) amount += item.amount;
        return amount;
    }
    // The reward window's gold, experience and loot cells as shown.
    std::string RewardText(int i) {
        return road->On(i, [] {
            LootsView* view = ArenaMain::Instance()->stageRewardPanel->lootsView.Get();
            std::string out = "gold " + (view->Gold ? view->Gold->Text() : std::string("-")) + ", experience " +
                              (view->EXP ? view->EXP->Text() : std::string("-")) + ", loot cells " +
                              std::to_string(view->GetObjects().size());
            return out;
        });
    }
    // The room's backpack opened from its button on the item tab: each cell as its name, ":" and its
    // labels' texts.
    std::vector<std::string> BackpackItems(int i) {
        std::vector<std::string> out;
        if (!road->Tap(i, road->PathOfButton(i, "BackpackButton"))) return {"(no backpack button)"};
        const bool open = road->Until(road->At(i).name + "'s backpack", [&] {
            return road->RoomIdle(i) && road->On(i, [] {
                       BackpackPanel* backpack = LobbyMode::instance()->backpackPanel.Get();
                       return backpack && backpack->Object().ActiveInHierarchy();
                   });
        });
        if (!open) return {"(the backpack did not open)"};
        road->Seconds(0.5);
        const std::string root = road->On(i, [&] { return road->PathOf(LobbyMode::instance()->backpackPanel->Object()); });
        if (!road->Tap(i, root + "/Main/Tabs/Item")) return {"(no item tab)"};
        road->Seconds(0.5);
        return road->On(i, [&] {
            UISelector* list = LobbyMode::instance()->backpackPanel->selector.Get();
            const platform::UIScreenDump screen = platform::UIScreenDump::Capture();
            for (const auto& child : list->Grid->Object().Children()) {
                if (!child->ActiveInHierarchy() || child->IsDestroyed()) continue;
                const std::string prefix = road->PathOf(*child) + "/";
                std::string line = child->Name() + ":";
                for (const auto& entry : screen.Entries())
                    if (entry.kind == platform::UIDumpEntry::Kind::Label && entry.path.rfind(prefix, 0) == 0 &&
                        !entry.text.empty())
                        line += " " + entry.text;
                out.push_back(line);
            }
            return out;
        });
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines)
            out += (out.empty() ? "" : " | ") + line;
        return out;
    }

    // Player i walks with the arrow keys (the lobby's floor takes no taps and it shows no stick) up to
    // the arena keeper, until the action button names the keeper: each round it holds the keys that
    // point from its avatar towards the spot as its camera looks.
    void WalkToTheKeeper(int i, platform::Vector3 spot) {
        using platform::KeyId;
        ASSERT_TRUE(road->Until("the arena keeper stands in " + road->At(i).name + "'s lobby", [&] {
            return road->On(i, [] { return platform::Scenes().Find("LobbyNPC2") != nullptr; });
        }));
        RoadStep(road->At(i).name + " walks to the arena keeper");
        auto keys = [&](bool release) {
            road->On(i, [&] {
                LobbyMain* lobby = LobbyMain::Instance();
                platform::Camera* camera = platform::Camera::Main();
                if (!lobby || !lobby->myPlayer || !camera) return;
                platform::Vector3 to = spot - lobby->myPlayer->GetTransform().Position();
                platform::Vector3 forward = camera->GetTransform().Forward(), right = camera->GetTransform().Right();
                to.y = forward.y = right.y = 0;
                const float ahead = platform::Vector3::Dot(to, forward.Normalized());
                const float aside = platform::Vector3::Dot(to, right.Normalized());
                const bool near = to.Magnitude() < 0.3f;
                auto hold = [](KeyId key, bool on) {
                    on ? platform::Input::Script().PressKey(key) : platform::Input::Script().ReleaseKey(key);
                };
                hold(KeyId::UpArrow, !release && !near && ahead > 0.2f);
                hold(KeyId::DownArrow, !release && !near && ahead < -0.2f);
                hold(KeyId::RightArrow, !release && !near && aside > 0.2f);
                hold(KeyId::LeftArrow, !release && !near && aside < -0.2f);
            });
        };
        const bool there = road->Until(road->At(i).name + " walks up to the arena keeper", [&] {
            const bool offered = road->On(i, [] {
                LobbyMain* lobby = LobbyMain::Instance();
                return lobby && lobby->lobbyNPCActionGO && lobby->lobbyNPCActionGO->ActiveInHierarchy() &&
                       lobby->lobbyNPCActionLabel->Text() == "競技場管理員";
            });
            keys(offered);
            return offered;
        });
        keys(true);
        road->Round();
        ASSERT_TRUE(there) << road->On(i, [] {
            const platform::Vector3 at = LobbyMain::Instance()->myPlayer->GetTransform().Position();
            return "at " + std::to_string(at.x) + " " + std::to_string(at.z);
        });
        RoadStep(road->At(i).name + " stands before the arena keeper");
    }
    // Player i taps the action button, taps through the keeper's story to its choice, takes the ranked
    // option and gets its one-against-one waiting room.
    void TakeTheRankedOption(int i) {
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "LobbyNPCAction")), nullptr) << road->Where(i);
        auto firstOption = [&] {
            return road->On(i, [&] {
                EventMode* story = EventMode::instance();
                if (!story || !story->EventOptionScrollView) return std::string();
                for (const auto& entry : story->EventOptionScrollView->Objects)
                    if (BaseScrollViewObject* o = entry.Get(); o && o->Object().ActiveInHierarchy())
                        return road->PathOf(o->Object());
                return std::string();
            });
        };
        ASSERT_TRUE(road->Until("the keeper's story comes to its choice for " + road->At(i).name, [&] {
            if (!firstOption().empty()) return true;
            const bool typed = road->On(i, [] {
                EventMode* story = EventMode::instance();
                return story && !story->locking && !story->message.empty();
            });
            if (typed) road->Tap(i, road->PathOfButton(i, "TapArea"));
            return false;
        }));
        road->Seconds(0.5);
        const std::string option = firstOption();
        RoadStep(road->At(i).name + " takes the option " + road->On(i, [] {
            auto* card = EventMode::instance()->EventOptionScrollView->Objects[0]->Object().GetComponent<EventOptionCard>();
            return card ? card->message : std::string();
        }));
        ASSERT_NE(road->Tap(i, option), nullptr) << road->Where(i);
        ASSERT_TRUE(road->Until(road->At(i).name + " gets the ranked waiting room", [&] { return InArena(i, ""); }));
        road->On(i, [&] {
            const platform::Json& props = MultiplayerClient::Get().CurrentRoom()->CustomProperties();
            EXPECT_EQ(props.value("StageType", 0), static_cast<int>(RelayManager::StageType::WaitingRoom));
            EXPECT_EQ(props.value("StageArea", ""), "1v1Rank");
        });
        RoadStep(road->At(i).name + " waits in the ranked room " + RoomOf(i));
    }

    platform::testing::TempFolder work{"e2e-road"};
    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<RoadClients> road;
};

TEST_F(Road, ThreeNewPlayersMeetInTheLobbyFightAStageTogetherAgreeWithTheStandInAndFindTheLootInTheirBackpacks) {
    const auto started = std::chrono::steady_clock::now();
    ToTheRooms({"P1", "P2", "P3"});
    if (HasFatalFailure()) return;
    ToTheLobby();
    if (HasFatalFailure()) return;
    ChatLine(0, "hello-road");
    if (HasFatalFailure()) return;

    // The stand-in gives every member of the stage two enhancing stones on leaving.
    StandInTestInterface(stack->Game()).SetStageLoots({{"", kLoot, 2}});
    std::vector<int> stonesBefore;
    for (int i = 0; i < 3; ++i)
        stonesBefore.push_back(Stones(road->On(i, [] { return ClientData::instance().UID; })));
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

    // The members ready up with the room screen's start button; the master's own press starts the battle.
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(road->Until("P" + std::to_string(i + 1) + " sees the room's start button",
                                [&] { return !road->PathOfButton(i, "StartGame").empty(); }))
            << road->On(i, [] { return platform::UIScreenDump::Capture().ToString(); });
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "StartGame")), nullptr) << road->Where(i);
    }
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
    ASSERT_NE(road->Tap(0, road->PathOfButton(0, "StartGame")), nullptr) << road->Where(0);
    ASSERT_TRUE(road->Until("the stage battle starts on every client", [&] {
        for (int i = 0; i < 3; ++i)
            if (State(i) != static_cast<int>(ArenaGameState::GameStart)) return false;
        return true;
    }));
    RoadStep("the stage battle started on every client");
    // Each player hands its fighter to its own AI with the battle screen's auto button; every client's
    // referee totals are read after every round.
    StandInTestInterface stand(stack->Game());
    const size_t reportsBefore = stand.ExitBattleReports().size();
    for (int i = 0; i < 3; ++i) {
        road->On(i, [] { platform::Scenes().Find("ArenaMain")->AddComponent<battle_agreement::detail::VerdictProbe>(); });
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "AutoPlay")), nullptr) << road->Where(i);
    }
    std::vector<std::map<std::string, int64_t>> totals(3);
    std::vector<std::map<std::string, bool>> alive(3);
    std::vector<std::map<std::string, int64_t>> deaths(3);
    auto sample = [&] {
        for (int i = 0; i < 3; ++i)
            road->On(i, [&] {
                ArenaMain* arena = ArenaMain::Instance();
                auto* probe = arena ? arena->Object().GetComponent<battle_agreement::detail::VerdictProbe>() : nullptr;
                if (ArenaReferee::Instance()) totals[i] = battle_agreement::detail::Sample(probe, alive[i], deaths[i]);
            });
    };
    ASSERT_TRUE(road->Until("the stage battle runs to its end on every client", [&] {
        sample();
        for (int i = 0; i < 3; ++i)
            if (State(i) != static_cast<int>(ArenaGameState::Result)) return false;
        return stand.ExitBattleReports().size() >= reportsBefore + 3;
    }, 90)) << Fight(0);
    // Whatever was still on its way arrives.
    for (int k = 0; k < 60; ++k) {
        road->Round();
        sample();
    }
    RoadStep("the stage battle ended on every client and each reported it");

    // The referee totals: the same on every client, with the verdict, and the master's battle log as
    // the stand-in recorded it from "ExitBattle"; the stars each client reported.
    EXPECT_EQ(totals[0].count("verdict: victory"), 1u) << Fight(0);
    EXPECT_EQ(totals[1], totals[0]);
    EXPECT_EQ(totals[2], totals[0]);
    const auto reports = stand.ExitBattleReports();
    int logs = 0;
    std::set<std::vector<int>> stars;
    for (size_t r = reportsBefore; r < reports.size(); ++r) {
        stars.insert(reports[r].starCondition);
        if (reports[r].battleLog.empty()) continue;
        ++logs;
        auto log = platform::ParseJson(reports[r].battleLog);
        ASSERT_TRUE(log.ok()) << reports[r].battleLog;
        std::map<std::string, int64_t> recorded;
        for (const auto& [member, prefix] : {std::pair{"totalDamage", "damage "}, std::pair{"totalHeal", "heal "},
                                             std::pair{"totalBeDamaged", "taken "}})
        {
            const platform::Json part = log.value().value(member, platform::Json::object());
            for (const auto& [name, value] : part.items())
                recorded[prefix + name] = value.get<int64_t>();
        }
        std::map<std::string, int64_t> shown;
        for (const auto& [key, value] : totals[0])
            if (key.starts_with("damage ") || key.starts_with("heal ") || key.starts_with("taken ")) shown[key] = value;
        EXPECT_EQ(recorded, shown) << "the stand-in's record of " << reports[r].uid;
    }
    EXPECT_EQ(logs, 1) << "the master's battle log alone";
    EXPECT_EQ(stars.size(), 1u) << "every client earned the same stars";
    RoadStep("the three clients' totals agree with each other and with the stand-in's record");

    // The rewards, confirmed; back in the room each backpack lists the loot as the stand-in holds it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(road->Until(road->At(i).name + "'s stage rewards", [&] {
            return road->On(i, [] {
                StageRewardPanel* panel = ArenaMain::Instance() ? ArenaMain::Instance()->stageRewardPanel.Get() : nullptr;
                return panel && panel->Object().ActiveInHierarchy() && panel->lootsView &&
                       panel->lootsView->ConfirmObject && panel->lootsView->ConfirmObject->ActiveInHierarchy();
            });
        }));
    }
    // The show counts up and brings in the loot cell by cell.
    road->Seconds(4);
    for (int i = 0; i < 3; ++i) {
        // The first stage's gold and experience, and the stand-in's loot.
        EXPECT_EQ(RewardText(i), "gold 200, experience 100, loot cells 1") << road->At(i).name;
        RoadStep(road->At(i).name + " sees the rewards: " + RewardText(i) + "; taps 完成");
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "Finish")), nullptr) << road->Where(i);
    }
    ASSERT_TRUE(road->Until("back in the room", [&] {
        for (int i = 0; i < 3; ++i)
            if (road->On(i, [] { return platform::Scenes().ActiveSceneName(); }) != "5_MyRoom" || !road->RoomIdle(i))
                return false;
        return true;
    }));
    RoadStep("every player back in the room");
    ToTheLobby();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 3; ++i) {
        const std::string uid = road->On(i, [] { return ClientData::instance().UID; });
        const int amount = Stones(uid);
        EXPECT_EQ(amount, stonesBefore[static_cast<size_t>(i)] + 2) << "the stand-in granted the loot";
        const std::string cell = std::to_string(kLoot) + ": 強化石 " + std::to_string(amount);
        const std::vector<std::string> items = BackpackItems(i);
        EXPECT_NE(std::find(items.begin(), items.end(), cell), items.end()) << road->At(i).name << " lists " << Joined(items);
        RoadStep(road->At(i).name + "'s backpack lists " + cell);
    }

    EXPECT_EQ(stack->Game().CallCount("ExitBattle"), 3);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 120);
}

// The ranked run's new players are frailer and hit harder than the fixture's level 1, so that the duel
// ends within the road's time.
class RankedRoad : public Road {
protected:
    std::map<std::string, std::string> MoreTables() const override {
        return {{"PlayerLevel.json", R"([{"level": 1, "actionPointLimit": 30, "hp": 300, "atk": 400},
            {"level": 2, "actionPointLimit": 32, "hp": 1100, "atk": 110}])"}};
    }
};

TEST_F(RankedRoad, TwoNewPlayersMeetInTheLobbyAndARankedBattleEndsWithOneVerdict) {
    const auto started = std::chrono::steady_clock::now();
    ToTheRooms({"R1", "R2"});
    if (HasFatalFailure()) return;
    ToTheLobby();
    if (HasFatalFailure()) return;

    // The stand-in allows the keeper's ranked room.
    stack->Game().WithWorld([](GameWorld& world) { world.Part<AccountWorld>().featureKeys["LobbyNPCFunction_4"] = true; });
    StandInTestInterface stand(stack->Game());
    const size_t pvpBefore = stand.ExitPvPReports().size();
    for (int i = 0; i < 2; ++i) {
        WalkToTheKeeper(i, platform::Vector3{-3.f + static_cast<float>(i), 0, 5.5f});
        if (HasFatalFailure()) return;
        TakeTheRankedOption(i);
        if (HasFatalFailure()) return;
    }

    // Each player alone in its waiting room is its master: its start button signs the team up.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(road->Until(road->At(i).name + " sees the room's start button",
                                [&] { return !road->PathOfButton(i, "StartGame").empty(); }));
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "StartGame")), nullptr) << road->Where(i);
        RoadStep(road->At(i).name + " starts the sign-up");
    }
    ASSERT_TRUE(road->Until("the stand-in pairs the two teams and both warm up in the match room", [&] {
        for (int i = 0; i < 2; ++i)
            if (RoomOf(i).rfind("pvproom-", 0) != 0 || RoomOf(i) != RoomOf(0) ||
                State(i) != static_cast<int>(ArenaGameState::GameStart))
                return false;
        return true;
    })) << Fight(0);
    RoadStep("both players fight in the match room " + RoomOf(0));

    // Each player hands its fighter to its own AI; the referees' totals are read every round.
    for (int i = 0; i < 2; ++i) {
        road->On(i, [] { platform::Scenes().Find("ArenaMain")->AddComponent<battle_agreement::detail::VerdictProbe>(); });
        ASSERT_NE(road->Tap(i, road->PathOfButton(i, "AutoPlay")), nullptr) << road->Where(i);
    }
    std::vector<std::map<std::string, int64_t>> totals(2);
    std::vector<std::map<std::string, bool>> alive(2);
    std::vector<std::map<std::string, int64_t>> deaths(2);
    // A loser leaves for its waiting room once its report is answered: each client's reaching the
    // result is kept.
    std::vector<bool> ended(2, false);
    auto sample = [&] {
        for (int i = 0; i < 2; ++i)
            road->On(i, [&] {
                ArenaMain* arena = ArenaMain::Instance();
                auto* probe = arena ? arena->Object().GetComponent<battle_agreement::detail::VerdictProbe>() : nullptr;
                if (ArenaReferee::Instance() && !ended[static_cast<size_t>(i)])
                    totals[static_cast<size_t>(i)] = battle_agreement::detail::Sample(probe, alive[i], deaths[i]);
            });
        for (int i = 0; i < 2; ++i)
            if (State(i) == static_cast<int>(ArenaGameState::Result)) ended[static_cast<size_t>(i)] = true;
    };
    ASSERT_TRUE(road->Until("the ranked battle runs to its verdict and both report it", [&] {
        sample();
        return ended[0] && ended[1] && stand.ExitPvPReports().size() >= pvpBefore + 2;
    }, 90)) << Fight(0);
    RoadStep("the ranked battle ended on both clients and each reported it");

    // One verdict, the same totals on both clients, and the stand-in's winner is the verdict's.
    EXPECT_EQ(totals[1], totals[0]);
    int lostTeam = -1;
    for (const auto& [key, value] : totals[0])
        if (key.starts_with("verdict: team ")) lostTeam = std::stoi(key.substr(14));
    ASSERT_TRUE(lostTeam == 0 || lostTeam == 1) << Fight(0);
    const auto reports = stand.ExitPvPReports();
    ASSERT_EQ(reports.size(), pvpBefore + 2);
    for (int i = 0; i < 2; ++i) {
        const auto [uid, team] = road->On(i, [] {
            const ClientData& data = ClientData::instance();
            const auto& pairing = data.getSignUpResultPvPRes;
            const std::vector<std::string> team1 =
                pairing && pairing->team1UID ? *pairing->team1UID : std::vector<std::string>{};
            return std::pair{data.UID, std::find(team1.begin(), team1.end(), data.UID) != team1.end() ? 1 : 0};
        });
        int recorded = -99;
        for (size_t r = pvpBefore; r < reports.size(); ++r)
            if (reports[r].uid == uid) recorded = reports[r].result;
        EXPECT_EQ(recorded, team == lostTeam ? -1 : 0) << road->At(i).name << " of team " << team;
    }
    EXPECT_NE(reports[pvpBefore].uid, reports[pvpBefore + 1].uid);
    EXPECT_EQ(reports[pvpBefore].roomID, reports[pvpBefore + 1].roomID);
    RoadStep("both clients' totals and verdict (team " + std::to_string(lostTeam) +
             " lost) agree with each other and with the stand-in's record");
    EXPECT_EQ(stack->Game().CallCount("ExitPvP"), 2);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 120);
}

}  // namespace
