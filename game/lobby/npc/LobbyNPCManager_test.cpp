// The lobby characters in the room of one client, on the stand-in game server and the in-process
// realtime service: what the server lists is placed by its rows, a story option names a function, and
// the server's word on the function's key decides between a refusal box and the function's battle room.
#include "game/lobby/npc/LobbyNPCManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/npc/LobbyNPCBoard.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/BuiltInResources.h"
#include "game/lobby/npc/LobbyNPCDetector.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/testing/ScreenBench.h"
#include "platform/engine/Animation.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "tools/game_server/SocialFunctions.h"

namespace {

using platform::SceneObject;

// Rows of every kind: a board of the scene (no story), a keeper (four numbers of position, a turn, a pose
// and a story), a row of an unknown kind, a model whose template is missing, a scene object with a story
// and two numbers of position, and a model without a fighter part whose board takes its chest bone.
constexpr const char* kRows = R"([
  {"id": 1, "prefabType": 1, "prefabName": "SO_QuestBoard", "position": [2.5, 0, -4], "rotation": 90, "story": ""},
  {"id": 2, "prefabType": 0, "prefabName": "NPC_ArenaKeeper", "position": [-3, 0, 6.5, 9], "rotation": 180,
   "animation": "Idle_01", "story": "npc_arena", "function": [4, 5], "SPTag": ["rank_0", " rank_1"],
   "SPFunction": [1, 3]},
  {"id": 3, "prefabType": 2, "prefabName": "SO_QuestBoard", "position": [0, 0, 0]},
  {"id": 4, "prefabType": 0, "prefabName": "NPC_Missing", "story": "npc_arena"},
  {"id": 5, "prefabType": 1, "prefabName": "SO_QuestBoard", "position": [7, 8], "story": "npc_arena"},
  {"id": 8, "prefabType": 0, "prefabName": "NPC_Guide", "position": [4, 0, 4], "story": ""}
])";

// Signs in one client and lets each test choose which ids the server lists before the manager
// exists. The helpers look at client 0's scenes through bench.On, and tests wait with StepUntil
// for results that depend on a server reply.
class LobbyCharactersTest : public ::testing::Test {
protected:
    LobbyCharactersTest() { bench.SignIn(0, "Ann"); }

    // The room entered, the rows in place, the server listing `listed`; then the manager starts.
    void Start(const std::vector<int>& listed, const std::string& rows = kRows) {
        // The list is set before the manager is added, because the manager's Start asks for it.
        // The rows below must be loaded first for the same reason: Init looks each id up as soon
        // as the reply is in.
        bench.server.WithWorld([&](GameWorld& world) { world.Part<SocialWorld>().npcList = listed; });
        ASSERT_TRUE(bench.EnterRoom(0));
        bench.On(0, [&] {
            ASSERT_TRUE(LobbyNPCData::GetInstance().SetLobbyNPCDataInfo(rows));
            SceneObject* object = bench.Engine(0).Scenes().CreateObject("LobbyNPCManager");
            // Kept as a handle because some tests leave the room, and the manager may be destroyed
            // with it.
            manager = object->AddComponent<LobbyNPCManager>()->HandleOf<LobbyNPCManager>();
        });
    }
    SceneObject* Find(const std::string& name) {
        return bench.On(0, [&] { return bench.Engine(0).Scenes().Find(name); });
    }
    template <typename T>
    bool Has(SceneObject* object) {
        // False for a null object too, so the absence of a part proves something only once the
        // object is known to exist.
        return bench.On(0, [&] { return object && object->GetComponent<T>() != nullptr; });
    }
    std::vector<LobbyNPCBoard*> Boards() {
        return bench.On(0, [&] { return bench.Engine(0).Scenes().FindAllOfType<LobbyNPCBoard>(); });
    }
    bool Logged(const std::string& fragment) { return bench.rig.Test(0).Log().AnyContains(fragment); }

    ScreenBench bench;
    platform::Handle<LobbyNPCManager> manager;
};

TEST_F(LobbyCharactersTest, TheServersListIsPlacedByItsRowsAndWhatCannotBePlacedIsSkipped) {
    // Id 6 has no row, 3 is of an unknown kind and 4 has no template; none of them may stop the
    // ids after it.
    Start({1, 2, 3, 4, 5, 6, 8});
    // Init places the list in order within one call, so once the last id, 8, is there, all the
    // earlier ones have been handled.
    ASSERT_TRUE(bench.StepUntil([&] { return Find("LobbyNPC8") != nullptr; }));
    bench.Seconds(0.1);

    // A scene object: placed, never turned, no board; a marker only with a story.
    SceneObject* board = Find("LobbyNPC1");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetTransform().LocalPosition(), (platform::Vector3{2.5f, 0, -4}));
    // Row 1 asks for a rotation of 90, yet the angle stays 0, because scene objects are placed
    // without their turn.
    EXPECT_EQ(board->GetTransform().LocalEulerAngles().y, 0);
    EXPECT_FALSE(Has<LobbyNPCObject>(board));
    SceneObject* second = Find("LobbyNPC5");
    EXPECT_EQ(second->GetTransform().LocalPosition(), (platform::Vector3{1, 0, 1})) << "two numbers keep the template's";
    ASSERT_TRUE(Has<LobbyNPCObject>(second));
    EXPECT_EQ(bench.On(0, [&] { return second->GetComponent<LobbyNPCObject>()->LobbyNPCID; }), 5);

    // The keeper: a figure without its fighting parts, turned, posing, touchable, with its board.
    SceneObject* keeper = Find("LobbyNPC2");
    ASSERT_NE(keeper, nullptr);
    // The row's fourth number, 9, has no effect.
    EXPECT_EQ(keeper->GetTransform().LocalPosition(), (platform::Vector3{-3, 0, 6.5f}));
    EXPECT_NEAR(keeper->GetTransform().LocalEulerAngles().y, 180, 1e-3);
    EXPECT_FALSE(Has<platform::net::SyncedView>(keeper));
    EXPECT_FALSE(Has<ActionActor>(keeper));
    EXPECT_FALSE(Has<ArenaNPCNetwork>(keeper));
    EXPECT_FALSE(Has<ActionAI>(keeper));
    EXPECT_TRUE(bench.On(0, [&] {
        AvatarController* model = keeper->GetComponent<AvatarController>();
        return model && model->animationComponent && model->animationComponent->IsPlaying("Idle_01");
    }));
    EXPECT_EQ(bench.On(0, [&] { return keeper->GetComponent<LobbyNPCObject>()->LobbyNPCID; }), 2);
    // Each board follows the fighter's aim point (its own root here), or without a fighter the chest bone.
    auto boards = bench.On(0, [&] {
        // Keyed by the followed object's name, which is unique here. The two scene objects, 1 and
        // 5, get no board, so exactly two entries are expected.
        std::map<std::string, std::string> out;
        for (LobbyNPCBoard* b : bench.Engine(0).Scenes().FindAllOfType<LobbyNPCBoard>())
            out[b->followObject->Name()] = b->NameLabel->Text();
        return out;
    });
    // Character 8 has no caption, so its board shows the key itself in double quotes.
    EXPECT_EQ(boards, (std::map<std::string, std::string>{{"LobbyNPC2", "競技場管理員"},
                                                           {"Bip001 Chest", "\"LobbyNPCName_8\""}}));
    SceneObject* guide = Find("LobbyNPC8");
    EXPECT_FALSE(Has<LobbyNPCObject>(guide)) << "no story, no touch";

    EXPECT_EQ(Find("LobbyNPC3"), nullptr);
    EXPECT_EQ(Find("LobbyNPC4"), nullptr);
    EXPECT_TRUE(Logged("NPC_Missing"));
    // Six is the number of rows in kRows, not of the seven ids the server listed.
    EXPECT_TRUE(Logged("Lobby NPC Infomation: 6"));

    // A board goes with what it follows.
    bench.On(0, [&] { bench.Engine(0).Scenes().Destroy(keeper); });
    // Some frames have to pass before the board is gone too; the one left is the guide's.
    bench.Seconds(0.1);
    EXPECT_EQ(Boards().size(), 1u);
    // The guide's board follows the chest bone below this root, so destroying the root takes the
    // followed object with it.
    bench.On(0, [&] { bench.Engine(0).Scenes().Destroy(guide); });
    bench.Seconds(0.1);
    EXPECT_TRUE(Boards().empty());
}

TEST_F(LobbyCharactersTest, AListTheServerDoesNotGiveShowsTheErrorAndPlacesNobody) {
    // The error is arranged before Start, so it is in place when the manager sends its one
    // request.
    bench.server.Force("GetLobbyNPCList", GameServer::ForcedReply::Error("busy"));
    Start({1, 2});
    ASSERT_TRUE(bench.StepUntil([&] { return bench.BoxText(0) != "(closed)"; }));
    EXPECT_EQ(bench.BoxText(0), "錯誤|" + bench.On(0, [] { return Caption::Get("error_get_lobby_npc_list"); }));
    // More time passes after the box is up, so that a late placement would be caught by the checks
    // below.
    bench.Seconds(0.5);
    EXPECT_EQ(Find("LobbyNPC1"), nullptr);
    EXPECT_EQ(Find("LobbyNPC2"), nullptr);
}

// With a tag, the key is the tag, "_" and the index; its place in SPTag picks the entry of
// SPFunction. For " rank" and 1 the key " rank_1" stands at place 1, which gives function 3.
// Without a tag the index goes straight into the row's function list, and whatever finds no entry
// gives 0.
TEST(LobbyNPCOptions, AnOptionFindsItsFunctionByTagOrByIndex) {
    LobbyNPCData::LobbyNPCDataInfo row;
    row.function = {4, 5};
    // One entry longer than SPFunction on purpose: "rank_1" is found at place 2, where there is no
    // function to match it.
    row.SPTag = {"rank_0", " rank_1", "rank_1"};
    row.SPFunction = {1, 3};
    struct Case {
        std::string tag;
        int index;
        int function;
    };
    const Case cases[] = {
        {"rank", 0, 1},    // "rank_0", first entry
        {"rank", 1, 0},    // "rank_1" is the third entry, past SPFunction
        {" rank", 1, 3},   // the blank stays in the key
        {"rank", 2, 0},    // no entry
        {"", 1, 5},        // no tag: by index
        {"  ", 0, 4},      // a blank tag is none
        {"", 2, 0},        // past the list
        {"", -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LobbyNPCManager::FunctionOf(row, c.tag, c.index), c.function) << "'" << c.tag << "' " << c.index;
}

TEST(LobbyNPCOptions, TheChestIsTheDirectChildFirstThenTheFirstInChildOrder) {
    platform::testing::TestEngine engine;
    platform::SceneManager& scenes = engine->Scenes();
    SceneObject* root = scenes.CreateObject("Model");
    SceneObject* a = scenes.CreateObject("A", root);
    // This chest lies three levels below the root and the one under B only two. Expecting this one
    // shows that child order decides, not depth.
    SceneObject* deepA = scenes.CreateObject("Bip001 Chest", scenes.CreateObject("A1", a));
    SceneObject* b = scenes.CreateObject("B", root);
    scenes.CreateObject("Bip001 Chest", b);
    EXPECT_EQ(LobbyNPCManager::FindChest(*root), deepA);
    // Created last, after both deeper ones, and still preferred: direct children are all checked
    // before any subtree is entered.
    SceneObject* direct = scenes.CreateObject("Bip001 Chest", root);
    EXPECT_EQ(LobbyNPCManager::FindChest(*root), direct);
    // The object has the right name but no children, so null shows that the search does not
    // consider its own starting point.
    EXPECT_EQ(LobbyNPCManager::FindChest(*direct), nullptr);
}

// Places only the keeper and selects its row, as if its story had been opened, so options can be
// chosen without a story window. By that row "rank" with 0 means function 1, no tag with 1 means
// function 5, and no tag with 7 means function 0.
class FunctionCheckTest : public LobbyCharactersTest {
protected:
    FunctionCheckTest() {
        Start({2});
        // A constructor cannot use the ASSERT macros, which return from the function on failure,
        // so a keeper that does not appear is recorded as a failure and the constructor goes on.
        EXPECT_TRUE(bench.StepUntil([&] { return Find("LobbyNPC2") != nullptr; }));
        // The row is copied into the manager. It has to exist at this point, which holds because
        // Start has loaded kRows.
        bench.On(0, [&] { manager->selectNPCDI = *LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(2); });
    }
    void Choose(const std::string& tag, int index) {
        bench.On(0, [&] { manager->LobbyNPCStoryClickOption(tag, index); });
    }
    std::string CaptionText(const std::string& key) {
        return bench.On(0, [&] { return Caption::Get(key); });
    }
    // All three conditions count: the battle scene is active, its ArenaMain exists and the client
    // is inside a realtime room. A scene change alone would not show that a room was created.
    bool InArena() {
        return bench.On(0, [&] {
            return bench.Engine(0).Scenes().ActiveSceneName() == "20_Arena" && ArenaMain::Instance() &&
                   platform::net::MultiplayerClient::Get().InRoom();
        });
    }
    // A box shown with an empty title carries the default one.
    static std::string Untitled(const std::string& text) { return std::string(MsgBoxPanel::kDefaultTitle) + "|" + text; }
    // The keys in the order they were asked for. Calls answered by a forced reply are among them,
    // as the count in the first test below relies on.
    std::vector<std::string> KeysAsked() {
        std::vector<std::string> keys;
        for (const auto& call : bench.server.Calls())
            if (call.function == "IsKeyUsable") keys.push_back(call.Param().value("key", ""));
        return keys;
    }
};

TEST_F(FunctionCheckTest, EveryFailedOrRefusedCheckShowsItsBoxAndCreatesNoRoom) {
    // The key stays refused for the whole test, so the first case needs no arrangement, and each
    // forced reply replaces the server's own answer for one call.
    bench.server.WithWorld([](GameWorld& world) { world.Part<AccountWorld>().featureKeys["LobbyNPCFunction_1"] = false; });
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string text;
    };
    // The expected texts are read from the caption table here, before the first case runs.
    const Case cases[] = {
        {"refused", [] {}, CaptionText("LobbyNPCFunctionLocked")},
        {"failed", [&] { bench.server.Force("IsKeyUsable", GameServer::ForcedReply::Error("busy")); },
         CaptionText("responseFailedAndRetry")},
        {"empty", [&] { bench.server.Force("IsKeyUsable", GameServer::ForcedReply::Content(R"({"output":""})")); },
         CaptionText("responseResultEmpty")},
        // A server error code outweighs its answer.
        {"error code", [&] { bench.server.Force("IsKeyUsable", GameServer::ForcedReply::Content(R"({"output":"eyJlcnJvckNvZGUiOi0zLCJyZXN1bHQiOiJMb2JieU5QQ0Z1bmN0aW9uTG9ja2VkIiwiYW5zd2VyIjp0cnVlfQ=="})")); },
         CaptionText("LobbyNPCFunctionLocked")},
        {"unreadable", [&] { bench.server.Force("IsKeyUsable", GameServer::ForcedReply::Content(R"({"output":"bnVsbA=="})")); },
         CaptionText("responseFailedAndRetry")},
    };
    for (const Case& c : cases) {
        c.arrange();
        Choose("rank", 0);
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BoxText(0) != "(closed)"; })) << c.name;
        EXPECT_EQ(bench.BoxText(0), Untitled(c.text)) << c.name;
        // The box is closed after each case; otherwise the next wait would end at once on the box
        // of the case before.
        bench.On(0, [] { LobbyMode::instance()->msgBoxPanel->CancelCallback(); });
    }
    // A caption key the table lacks shows as that key in double quotes.
    bench.server.WithWorld([](GameWorld& world) { world.Part<AccountWorld>().refusedKeyCaption = "no_such_caption"; });
    // No reply is forced now, so the world's refusal is back, this time with the caption key set
    // just above.
    Choose("rank", 0);
    ASSERT_TRUE(bench.StepUntil([&] { return bench.BoxText(0) != "(closed)"; }));
    EXPECT_EQ(bench.BoxText(0), Untitled("\"no_such_caption\""));
    // Five cases and the unknown caption make six questions, all for function 1, since "rank_0" is
    // the first entry of SPTag.
    EXPECT_EQ(KeysAsked(), std::vector<std::string>(6, "LobbyNPCFunction_1"));
    // Nothing signals that a room was not created, so the test gives one time to appear and then
    // checks that the client is still in its starting scene.
    bench.Seconds(0.5);
    EXPECT_EQ(bench.Engine(0).Scenes().ActiveSceneName(), "5_MyRoom");
}

TEST_F(FunctionCheckTest, FunctionZeroIsAskedAboutAndDoesNothingWhenAllowed) {
    // Index 7 lies past the two entries of the function list, which gives function 0. The key is
    // asked about all the same, and RunFunction then finds nothing to run.
    Choose("", 7);
    ASSERT_TRUE(bench.StepUntil([&] { return KeysAsked().size() == 1; }));
    EXPECT_EQ(KeysAsked(), std::vector<std::string>{"LobbyNPCFunction_0"});
    // The question has been sent, but its answer may still be on the way; the wait covers the
    // answer and anything it would set off.
    bench.Seconds(1);
    EXPECT_EQ(bench.BoxText(0), "(closed)");
    EXPECT_EQ(bench.Engine(0).Scenes().ActiveSceneName(), "5_MyRoom");
    EXPECT_EQ(bench.On(0, [&] { return manager->currentFunctionID; }), 0);
}

TEST_F(FunctionCheckTest, AnAnswerAfterTheRoomIsGoneShowsNothing) {
    // The manager goes with the room: an allowed answer creates no room.
    Choose("rank", 0);
    // The scene change is requested right after the choice, without waiting for the server, so
    // that the answer finds the manager gone.
    bench.On(0, [&] { bench.Engine(0).Scenes().LoadScene("0_Title"); });
    ASSERT_TRUE(bench.StepUntil([&] { return LobbyMode::instance() == nullptr; }));
    // Makes sure the question did reach the server. Without this, the missing room could simply
    // mean that nothing was asked.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("IsKeyUsable") == 1; }));
    bench.Seconds(1);
    EXPECT_FALSE(InArena());
}

TEST_F(FunctionCheckTest, ARefusalAfterTheRouterIsGoneShowsNoBox) {
    // A manager that outlives the router: the refusal has no box to go to.
    bench.server.WithWorld([](GameWorld& world) { world.Part<AccountWorld>().featureKeys["LobbyNPCFunction_1"] = false; });
    // Keeps the manager alive through the scene change, so its callback still runs while the
    // lobby's message box is gone.
    bench.On(0, [&] { bench.Engine(0).Scenes().KeepAcrossScenes(&manager->Object()); });
    Choose("rank", 0);
    bench.On(0, [&] { bench.Engine(0).Scenes().LoadScene("0_Title"); });
    ASSERT_TRUE(bench.StepUntil([&] { return LobbyMode::instance() == nullptr; }));
    ASSERT_TRUE(bench.StepUntil([&] { return bench.server.CallCount("IsKeyUsable") == 1; }));
    bench.Seconds(1);
    // The manager must have survived, or the absence of a box would only repeat the test before
    // this one.
    ASSERT_NE(manager.Get(), nullptr);
    // Counts boxes that are active in the hierarchy, because a hidden panel elsewhere in the new
    // scene is no failure.
    EXPECT_EQ(bench.On(0, [&] {
        int shown = 0;
        for (MsgBoxPanel* box : bench.Engine(0).Scenes().FindAllOfType<MsgBoxPanel>())
            shown += box->Object().ActiveInHierarchy();
        return shown;
    }), 0);
}

TEST_F(FunctionCheckTest, AnAllowedFunctionCreatesItsBattleRoom) {
    // No tag and index 1 take the second entry of the keeper's function list {4, 5}, hence the key
    // ending in 5 and the area "2v2Rank" below.
    Choose("", 1);
    ASSERT_TRUE(bench.StepUntil([&] { return InArena(); }));
    EXPECT_EQ(KeysAsked(), std::vector<std::string>{"LobbyNPCFunction_5"});
    bench.On(0, [&] {
        const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
        const platform::Json& props = room->CustomProperties();
        // The fallback values here and below differ from the expected ones, so a property missing
        // from the room fails the check; StageID falls back to -1 because 0 is the right answer.
        EXPECT_EQ(props.value("StageType", 0), 100);
        EXPECT_EQ(props.value("StageArea", ""), "2v2Rank");
        EXPECT_EQ(props.value("StageID", -1), 0);
        // The room's name is generated, so only its form is checked: six characters, all capital
        // letters.
        EXPECT_EQ(room->Name().size(), 6u);
        EXPECT_EQ(room->Name().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << room->Name();
    });
}

// Calls RunFunction directly, with no server and no key check, and reads back what it left in
// RelayManager. The ids 0 and 6 lie just outside the five functions on either side and must leave
// the stage unset.
TEST(LobbyNPCFunctions, EachFunctionAsksForItsRoomKindAndAreaAndOthersAskForNone) {
    struct Case {
        int function;
        RelayManager::StageType kind;
        const char* area;
    };
    using K = RelayManager::StageType;
    const Case cases[] = {{1, K::WaitingRoom, "3v3Rank"}, {2, K::PVPCustom, "Deathmatch"},
                          {3, K::PVPCustom, "VIPSinger"}, {4, K::WaitingRoom, "1v1Rank"},
                          {5, K::WaitingRoom, "2v2Rank"},  {0, K::None, ""},
                          {6, K::None, ""}};
    for (const Case& c : cases) {
        // A new engine for each case, so the stage chosen by one function cannot be taken for the
        // result of the next.
        platform::testing::TestEngine engine;
        RegisterBuiltInResources(*engine);
        // The relay manager is set up before the function runs, since the stage values read below
        // belong to it.
        ASSERT_NE(RelayManager::EnsureInstance(), nullptr);
        auto* manager = engine->Scenes().CreateObject("LobbyNPCManager")->AddComponent<LobbyNPCManager>();
        manager->RunFunction(c.function);
        EXPECT_EQ(RelayManager::stageType(), c.kind) << c.function;
        EXPECT_EQ(RelayManager::stageArea(), c.area) << c.function;
        EXPECT_EQ(RelayManager::stageID(), 0) << c.function;
        // The log line stands for the attempt to create a room: it must appear for the five
        // functions and be absent for 0 and 6.
        EXPECT_EQ(engine.Log().AnyContains("RoomName : "), c.kind != K::None) << c.function;
    }
}

}  // namespace
