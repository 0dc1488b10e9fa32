// The end of a battle across several client engines on one realtime service, with the stand-in game
// server behind the real transport: a stage fought and cleared by three players, a 2v2 ranked match
// whose master leaves mid-fight, and a custom room that returns to its waiting room.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/quest/StageRewardPanel.h"
#include "game/screens/result/PVPResultPanel.h"
#include "game/screens/result/StageAnalyticsPanel.h"
#include "game/server/BuildSettings.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/TipObject.h"
#include "game/testing/ArenaRoomRig.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "game/testing/ServerTestBed.h"
#include "game/testing/StandInPlayers.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "tools/game_server/BattleFunctions.h"
#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/TestInterface.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using game::testing::ArenaRoomRig;
using platform::Json;
using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;

// The lobby settings of the rig and the damage formula's constants, in one table.
constexpr const char* kSettings =
    R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
    R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3},)"
    R"({"key":"arenaChangingRoomTimeOut","content":600},)"
    R"({"key":"defenseConstant","content":100},{"key":"resisatantConstant","content":100}])";

// The one clip is Idle, so nothing in this model can play and end an entrance.
// FightStageToItsLastEnemy therefore puts the enemy into its idle state by hand. The enemy row
// with id 77 in Make names this template through its prefabName.
constexpr const char* kNPC = R"({"components": [{"type": "ActionActor", "IdleAnimationName": "Idle"},
    {"type": "SyncedView"}, {"type": "ArenaNPCNetwork"}],
    "animations": {"clips": ["Idle"], "defaultClip": "Idle"}})";

// Skill 22 fells a player in one hit and a computer-controlled fighter too.
constexpr int kStrike = 22;

// The fixture builds its content from this list before Make runs. The pack and template names tie
// in with the tables: NPC_Slime here must equal the prefabName of the enemy row.
std::vector<platform::AssetPackContents> Packs() {
    auto packs = FighterFixture::AssemblyPacks();
    packs.push_back(FighterPacks::Pack("npc", {"animation"}, {FighterPacks::Template("NPC_Slime", kNPC)}));
    // The result windows come from their UI templates, as in the client.
    auto ui = PackBuilder::ReadPackFolder(PackContent::FixtureFolder() / "ui");
    // A folder that cannot be read raises no error here, the pack is just left out. The result
    // windows are then missing, and a test notices only when it waits for one to be shown.
    if (ui.ok()) packs.push_back(std::move(ui).value());
    return packs;
}

// The room properties of one player, the same for everybody but the team. The tests use teams 0
// and 1 for the two sides and 5566 for a spectator. The 500 hit points come back in the stage test
// as the least damage its team must have taken.
Json Fighter(int team) {
    Json props = {{"Team", team},       {"Class", 1},          {"Gender", 0},          {"CB_MaxHP", 500},
                  {"CB_MaxSP", 10},     {"MoveSpeed", 5},      {"Voice", 1},           {"RankLevel", 3},
                  {"Arena_Atk", 100},   {"Arena_AtkAlpha", 40}, {"Arena_AtkBeta", 0},  {"Arena_AtkGamma", 10},
                  {"Arena_Def", 0},     {"Arena_DefAlpha", 0}, {"Arena_DefBeta", 0},   {"Arena_DefGamma", 0}};
    // Every slot first gets skill -1 at level 1, then Q and T are overwritten below. Setting them
    // before this loop would lose them.
    for (const char* slot : {"Q", "W", "E", "R", "T"}) {
        props[std::string("SkillID_") + slot] = -1;
        props[std::string("SkillLV_") + slot] = 1;
    }
    // Both ids used here, 22 and 999999, have a row in the skill table that Make loads. W, E and R
    // keep -1.
    props["SkillID_Q"] = kStrike;
    props["SkillID_T"] = 999999;
    return props;
}

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that, as Make does.
std::string Fixture(const std::string& path) {
    std::ifstream in(ServerTestBed::FixtureTables() / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Notes the loss calls that reach a client's battle object, into a list that outlives the scene.
class LossProbe : public platform::Component {
public:
    // Points at this client's entry in the fixture's map, whose entries keep their address when
    // others are added. While it is null, calls are ignored.
    std::vector<int>* losses = nullptr;
    static void DeclareOperations(platform::OperationTable& ops) { ops.Add("Arena_PVPLose", &LossProbe::Seen); }
    void Seen(const platform::net::RemoteCall& call) {
        // The team is noted only if it can be read from the call. Repeated calls are kept in
        // order, so a test can tell one loss call from two.
        int32_t team = 0;
        if (losses && call.Read(team)) losses->push_back(team);
    }
};

// A test first calls Make, opens a room through the rig, then calls Prepare and starts the fight.
// From there it acts on single clients, numbered from 0, and polls with Until for the effect on
// the others. Client i plays "User" followed by i + 1, so client 1 owns User2, and uids[i] is its
// account. The game server and the test interface on it are shared by all clients.
class BattleEnd : public ::testing::Test {
protected:
    // Client engines whose players have accounts on the stand-in, the fighter packs and tables loaded.
    void Make(int clients) {
        // An ASSERT in a helper leaves only that helper, not the test. A caller that must not go
        // on after a failed setup has to ask HasFatalFailure itself.
        auto registered = RegisterGameFunctions(server, ServerTestBed::FixtureTables());
        ASSERT_TRUE(registered) << registered.error();
        rig = std::make_unique<ArenaRoomRig>(clients, "", kSettings);
        ASSERT_TRUE(rig->Connected());
        ASSERT_EQ(content.error, "");
        // The types are registered with the engine that is current, so this is done once per
        // client, and before the packs with the window templates are loaded.
        for (int i = 0; i < clients; ++i)
            rig->With(i, [] {
                RegisterScreenTemplateTypes(platform::Engine::Current()->Single<platform::TemplateComponents>());
            });
        ASSERT_TRUE(rig->LoadPacks(content.CdnUrl()));
        const std::string stages = Fixture("QuestData/8000001.json");
        ASSERT_FALSE(stages.empty());
        // Device and player names count from 1: client 0 is P1 on device-P1. The tables and player
        // data are filled inside With, because each client has its own.
        for (int i = 0; i < clients; ++i) {
            const std::string device = "device-P" + std::to_string(i + 1);
            const StandInPlayers::Ids ids = StandInPlayers::Add(server, device, "P" + std::to_string(i + 1));
            const std::string& uid = ids.uid;
            rig->With(i, [&] {
                StandInPlayers::PlayAs(server, ids, device);
                FighterFixture::Tables();
                ClientData::instance().avatardata = FighterFixture::PlayerLook();
                // The local database holds tables in enciphered form, so the plain fixture text is
                // enciphered with the current build settings before it is added.
                LocalDatabase::AddTable("QuestData/8000001.json",
                                        MasterDataBuilder::EncipherTable(stages, BuildSettings::Current()).value());
                // Inside the lambda a failed ASSERT ends only the lambda, and the loop goes on
                // with the next client, but the test is still marked as failed.
                ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
                    R"([{"id": 22, "animationName": "Idle", "power": 3.0, "alpha": 0},
                        {"id": 999999, "animationName": "Idle"}])"));
                ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
                    R"([{"level": 1, "skillAddition0": 0.5}])"));
                // The enemy is on team 1, against the stage players' team 0, and its Q skill is
                // the strike, which is the skill Hit reports for it.
                ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(
                    R"([{"id": 77, "team": 1, "prefabName": "NPC_Slime", "maxHP": 300, "maxSP": 4, "atk": 50, "skillID_Q": 22,
                         "def": 0, "defAlpha": 0, "defBeta": 0, "defGamma": 0}])"));
            });
            // The accounts are added in client order, which is what lets the tests use uids[i] for
            // client i.
            ASSERT_TRUE(stand.SetAccount(uid, 100, 0));
            uids.push_back(uid);
        }
    }
    ArenaRoomRig& R() { return *rig; }
    // Returns false when the condition has not come true within 60 seconds, so the result has to
    // be asserted. The condition is asked again and again and should only look at state.
    bool Until(const std::function<bool()>& f) { return rig->UntilReal(f, std::chrono::seconds(60)); }

    // Fighter properties and spawn anchors on every member of the room.
    void Prepare(const std::vector<int>& teams) {
        // Needs one team per client, since teams is indexed without a check. The anchors Respawn1
        // to Respawn3 end up at x = 10, 20 and 30.
        for (int i = 0; i < R().Count(); ++i)
            R().With(i, [&] {
                MultiplayerClient::Get().SetLocalPlayerProperties(Fighter(teams[i]));
                for (int n = 1; n <= 3; ++n)
                    platform::Scenes().CreateObject("Respawn" + std::to_string(n))->GetTransform().SetLocalPosition(
                        {static_cast<float>(10 * n), 0, 0});
                // Indexing the map creates an empty list for the client, so a client that never
                // receives a loss call still compares as empty.
                platform::Scenes().Find("ArenaMain")->AddComponent<LossProbe>()->losses = &losses[i];
            });
        // Gives the properties time to reach the other members before anybody asks for a start.
        R().Frames(20);
    }
    void ReadyAndStart(int members) {
        // The order counts: the other members ask first, some frames let that arrive, and client
        // 0, the master, asks last. With three members that is clients 1 and 2, then 0.
        for (int k = 1; k < members; ++k)
            R().On(k, [](ArenaMain& a) { a.RequestGameStart(); });
        R().Frames(20);
        R().On(0, [](ArenaMain& a) { a.RequestGameStart(); });
    }
    // A look at this moment, without waiting. Tests put it in Until for a state that is to come,
    // and use it bare to show that nothing has changed.
    bool AllIn(ArenaGameState state, std::initializer_list<int> engines) {
        for (int i : engines)
            if (R().State(i) != static_cast<int>(state)) return false;
        return true;
    }
    // Null if the client has no referee yet or the name is not on its roster. The pointer belongs
    // to that client's scene and a fallen enemy leaves the roster, so it is looked up anew each
    // time and not kept.
    ArenaNetwork* Net(int i, const std::string& name) {
        ArenaNetwork* net = nullptr;
        R().With(i, [&] {
            if (ArenaReferee* referee = ArenaReferee::Instance()) net = referee->Find(name);
        });
        return net;
    }
    // -1 means the fighter is not on the roster, which keeps it apart from 0, a fighter that has
    // fallen.
    int HP(int i, const std::string& name) {
        ArenaNetwork* net = Net(i, name);
        return net ? net->Status("HP") : -1;
    }
    // Stays -1 when the object or its ActionActor is missing, so a wait for a certain state simply
    // goes on until the fighter exists.
    int ActionState(int i, const std::string& name) {
        int state = -1;
        R().With(i, [&] {
            if (platform::SceneObject* o = platform::Scenes().Find(name))
                if (auto* fighter = o->GetComponent<ActionActor>()) state = fighter->CurrentActionState();
        });
        return state;
    }
    // Client `reporter` tells every client of a hit of the strike.
    void Hit(int reporter, const std::string& source, const std::string& target) {
        // The hit is entered on the reporting client alone, and the others can learn of it only
        // over the network. The source must already exist in the reporter's scene, as its position
        // goes into the report.
        R().With(reporter, [&] {
            platform::SceneObject* from = platform::Scenes().Find(source);
            ASSERT_NE(from, nullptr) << source;
            ArenaMain::Instance()->BeHitted(source, target, from->GetTransform().Position(), kStrike);
        });
    }
    // The window is chosen by a pointer to the member of ArenaMain, for example
    // &ArenaMain::stageRewardPanel. The result is null while that handle is empty.
    template <typename W>
    W* Window(int i, platform::Handle<W> ArenaMain::*member) {
        W* window = nullptr;
        R().On(i, [&](ArenaMain& a) { window = (a.*member).Get(); });
        return window;
    }
    bool Shown(int i, auto member) {
        auto* window = Window(i, member);
        bool shown = false;
        // A window that does not exist counts as not shown, so this can be polled before the
        // window has been created.
        R().With(i, [&] { shown = window && window->Object().ActiveSelf(); });
        return shown;
    }
    // A second report for the same player would replace the first and go unseen in the map. Tests
    // therefore check the number of reports as well.
    std::map<std::string, int> PvPResults() {
        std::map<std::string, int> results;
        for (const auto& report : stand.ExitPvPReports())
            results[report.uid] = report.result;
        return results;
    }

    // Three players in a room of stage 3 of the area (NoDeathWhenPass, TotalHurt at most 2000,
    // ClearanceMinutes at most 5 s): an enemy fells the second player, whose own client reports the hit,
    // and the third player's client reports its strike that fells the enemy.
    void FightStageToItsLastEnemy() {
        Make(3);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(R().OpenRoom(StageType::Stage, "8000001", 3));
        Prepare({0, 0, 0});
        ReadyAndStart(3);
        ASSERT_TRUE(Until([&] { return AllIn(ArenaGameState::GameStart, {0, 1, 2}); }));
        // Three clients start the fight, but the game server must see a single EnterBattle call.
        ASSERT_EQ(server.CallCount("EnterBattle"), 1);

        // The master allocates one view id and sends it with the call, so that every client builds
        // its copy of the enemy under the same id.
        R().On(0, [](ArenaMain& a) {
            ArenaCalls::Send<"Arena_SpawnNPC">(a, int32_t{77}, int32_t{1},
                                               int32_t{MultiplayerClient::Get().AllocateSceneViewID()});
        });
        std::string enemy;
        // The enemy's name is taken from client 2's roster. It then has to be found on clients 0
        // and 1 too, next to all three players on every client, before any hit is reported.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < 3; ++i)
                if (!Net(i, "User1") || !Net(i, "User2") || !Net(i, "User3")) return false;
            R().With(2, [&] {
                for (const auto& [name, network] : ArenaReferee::Instance()->actorNetwork)
                    if (name.starts_with("NPC")) enemy = name;
            });
            return !enemy.empty() && Net(0, enemy) && Net(1, enemy);
        }));

        // Its entrance over (the fixture's model has no entrance clip to end it).
        // Its owner, the master, streams the state to the others.
        R().With(0, [&] { platform::Scenes().Find(enemy)->GetComponent<ActionActor>()->CB_Idle(); });
        // Both hits below start from an enemy that is idle on all three clients, not just on its
        // owner's.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < 3; ++i)
                if (ActionState(i, enemy) != ActionActor::Idle) return false;
            return true;
        }));
        Hit(1, enemy, "User2");
        // Hit points and action state are read from two different components, so both are awaited
        // on every client before the next hit.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < 3; ++i)
                if (HP(i, "User2") != 0 || ActionState(i, "User2") != ActionActor::Down) return false;
            return true;
        }));
        Hit(2, "User3", enemy);
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < 3; ++i)
                if (Net(i, enemy)) return false;  // a fallen enemy leaves every roster
            return true;
        }));
    }
    // The statistics window's rows as client i shows them, column by column: per row the player, its
    // rank title, name, value and bar.
    std::vector<std::string> Statistics(int i) {
        // The columns are appended one after another: damage dealt, healing, damage taken. With
        // three players rows 0 to 2 are the first column, 3 to 5 the second and 6 to 8 the third.
        std::vector<std::string> rows;
        R().On(i, [&](ArenaMain& a) {
            StageAnalyticsPanel* panel = a.stageAnalyticsPanel.Get();
            if (!panel) return;
            for (auto grid : {panel->damageGrid, panel->healGrid, panel->beDamagedGrid}) {
                // The marker takes the place of the column's rows, so a missing grid shows up in
                // the row count and in the failure text.
                if (!grid.Get()) {
                    rows.push_back("no column");
                    continue;
                }
                for (const auto& child : grid->Object().Children()) {
                    auto* row = child->GetComponent<StageAnalyticsDataObject>();
                    // Children that are hidden or are no data row are passed over, so only what
                    // the player can see is compared.
                    if (!row || !child->ActiveInHierarchy()) continue;
                    auto text = [](const platform::Handle<platform::TextLabel>& label) {
                        return label.Get() ? label->Text() : std::string("-");
                    };
                    std::ostringstream line;
                    // A full bar of 1.0 is written as "1", so a row for 300 points with a full bar
                    // ends in " 300 1". A missing label gives "-" and a missing bar -1.
                    line << static_cast<int>(row->type) << " " << row->targetName << " " << text(row->rankLabel)
                         << " " << text(row->nameLabel) << " " << text(row->valueLabel) << " "
                         << (row->valueBar.Get() ? row->valueBar->Value() : -1.0f);
                    rows.push_back(line.str());
                }
            }
        });
        return rows;
    }

    // The order of these members matters. The test interface is bound to the server above it, and
    // the rig, declared after server and content, is destroyed before them.
    GameServer server;
    StandInTestInterface stand{server};
    PackContent content{Packs(), false};
    std::unique_ptr<ArenaRoomRig> rig;
    std::vector<std::string> uids;
    // Per client, the loss calls received.
    std::map<int, std::vector<int>> losses;
};

// Checks first that all clients hold the same fight, then ends it through Victory on the master,
// and last follows two ways out: the finish button on client 1 and a refused second report on
// client 2.
TEST_F(BattleEnd, AStageClearedByThreePlayersAgreesOnEveryClientAndEachReportsItsStars) {
    FightStageToItsLastEnemy();
    if (HasFatalFailure()) return;
    R().Frames(30);
    std::vector<std::array<int, 3>> counters;
    for (int i = 0; i < 3; ++i) {
        // Client 0's value is the measure for the others. User2 is compared with 0 itself, because
        // it was felled.
        EXPECT_EQ(HP(i, "User1"), HP(0, "User1")) << "client " << i;
        EXPECT_EQ(HP(i, "User3"), HP(0, "User3")) << "client " << i;
        EXPECT_EQ(HP(i, "User2"), 0);
        R().On(i, [&](ArenaMain& a) {
            counters.push_back({a.StarConditionCount1, a.StarConditionCount2, a.StarConditionCount3});
            // A fixed time below the stage's limit of 5 makes the time condition independent of
            // how long the test really took.
            ArenaEvent::Instance()->gameTime = 2;
        });
    }
    // The felled player alone lost its 500 hit points, so the sum cannot be lower. Above 2000 the
    // stage's condition on damage would be missed.
    EXPECT_GE(counters[0][1], 500) << "the damage taken by the team";
    EXPECT_LE(counters[0][1], 2000);
    EXPECT_EQ(counters[1], counters[0]);
    EXPECT_EQ(counters[2], counters[0]);

    // Only the master's clear counts.
    R().On(1, [](ArenaMain& a) { a.Victory(); });
    // Frames for a wrong change of state to show itself; without them the next check would pass
    // too early to mean anything.
    R().Frames(20);
    EXPECT_TRUE(AllIn(ArenaGameState::GameStart, {0, 1, 2}));
    R().On(0, [](ArenaMain& a) { a.Victory(); });
    ASSERT_TRUE(Until([&] { return stand.ExitBattleReports().size() == 3; }));
    EXPECT_TRUE(AllIn(ArenaGameState::Result, {0, 1, 2}));
    std::string masterLog;
    R().With(0, [&] { masterLog = ArenaReferee::Instance()->ReturnBattleLog(); });
    for (const auto& report : stand.ExitBattleReports()) {
        EXPECT_EQ(report.starCondition, (std::vector<int>{0, 1})) << report.uid;
        // Only the master's report carries the battle log. The other two must send an empty one.
        EXPECT_EQ(report.battleLog, report.uid == uids[0] ? masterLog : "") << report.uid;
        EXPECT_EQ(report.roomID, R().RoomName(0));
    }
    EXPECT_NE(masterLog.find("\"totalDamage\""), std::string::npos);

    // Every client shows its rewards; the finish button leaves for the player's room.
    ASSERT_TRUE(Until([&] { return Shown(0, &ArenaMain::stageRewardPanel) && Shown(1, &ArenaMain::stageRewardPanel) &&
                                   Shown(2, &ArenaMain::stageRewardPanel); }));
    for (int i = 0; i < 3; ++i)
        R().With(i, [&] {
            EXPECT_EQ(ClientData::instance().exitBattleResult->errorCode, 0);
            EXPECT_FALSE(MiscUtilities::UserDataAdditionUpdateList().empty()) << "client " << i;
        });
    R().On(1, [](ArenaMain& a) { a.stageRewardPanel->ClickConfirm(); });
    ASSERT_TRUE(Until([&] { return R().Scene(1) == "5_MyRoom"; }));
    // A report the server refuses shows its caption, whose button leaves the battle.
    R().On(2, [](ArenaMain& a) { a.SendExitBattle(); });
    // Client 2 has reported this battle once already, so the second report is turned down. The
    // quotation marks are part of the caption.
    ASSERT_TRUE(Until([&] { return R().Box(2) == "\"already left that room\""; }));
    R().On(2, [](ArenaMain& a) { a.msgBoxPanel->CancelCallback(); });
    ASSERT_TRUE(Until([&] { return R().Scene(2) == "5_MyRoom"; }));
}

TEST_F(BattleEnd, TheStatisticsOfAStageFoughtByThreePlayersShowTheSameRowsOnEveryClient) {
    FightStageToItsLastEnemy();
    if (HasFatalFailure()) return;
    R().On(0, [](ArenaMain& a) { a.Victory(); });
    ASSERT_TRUE(Until([&] { return stand.ExitBattleReports().size() == 3; }));
    ASSERT_TRUE(Until([&] { return Shown(0, &ArenaMain::stageRewardPanel) && Shown(1, &ArenaMain::stageRewardPanel) &&
                                   Shown(2, &ArenaMain::stageRewardPanel); }));
    // The window is opened on every client before any is compared, as each client fills its rows
    // from its own referee.
    for (int i = 0; i < 3; ++i)
        R().On(i, [](ArenaMain& a) { a.OpenStageAnalyticsPanel(nullptr); });
    // The rows refresh a frame after opening and their bars then move to their values.
    ASSERT_TRUE(Until([&] {
        return Shown(0, &ArenaMain::stageAnalyticsPanel) && Shown(1, &ArenaMain::stageAnalyticsPanel) &&
               Shown(2, &ArenaMain::stageAnalyticsPanel);
    }));
    R().Frames(120);
    const std::vector<std::string> rows = Statistics(0);
    // Three players in each of the three columns: the third player's strike and the second player's fall,
    // each the whole of its column.
    ASSERT_EQ(rows.size(), 9u) << ::testing::PrintToString(rows);
    // The referee keeps damage as negative sums, so the sign is turned to match the positive
    // numbers in the rows.
    int dealt = 0, taken = 0;
    R().With(0, [&] {
        dealt = -ArenaReferee::Instance()->GetTotalDamage("User3");
        taken = -ArenaReferee::Instance()->GetTotalBeDamaged("User2");
    });
    EXPECT_GT(dealt, 0);
    EXPECT_GT(taken, 0);
    // Row 2 is the third player in the first column, and row 7 the second player in the third
    // column: 6 rows before it, then index 1. The bar of 1 says that this player has the whole of
    // the column.
    EXPECT_NE(rows[2].find(" User3 "), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find(" " + std::to_string(dealt) + " 1"), std::string::npos) << rows[2];
    EXPECT_NE(rows[7].find(" User2 "), std::string::npos) << rows[7];
    EXPECT_NE(rows[7].find(" " + std::to_string(taken) + " 1"), std::string::npos) << rows[7];
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(Statistics(i), rows) << "client " << i;

    // A second opening on one client shows the same rows again.
    R().On(1, [](ArenaMain& a) { a.stageAnalyticsPanel->Close(); });
    // If opening added rows to those of the first time, there would be 18 instead of 9 and the
    // comparison would fail.
    R().On(1, [](ArenaMain& a) { a.OpenStageAnalyticsPanel(nullptr); });
    R().Frames(120);
    EXPECT_EQ(Statistics(1), rows);
}

// Team 0 is clients 0 and 1, team 1 is clients 2 and 3. One player falls, the master leaves, and
// the fight must go on until the last of team 1 falls. The verdict then has to be the same for the
// three who stayed, and each side takes its own way back.
TEST_F(BattleEnd, ATwoAgainstTwoMatchEndsWithOneVerdictAlsoWhenTheMasterLeavesMidFight) {
    Make(4);
    ASSERT_TRUE(R().OpenRoom(StageType::PVP, "2v2Rank", 0));
    const std::string match = R().RoomName(0);
    // The game server is told of the match room and its four players, since this match is set up
    // without a sign-up.
    stand.OpenMatchRoom(match, uids);
    Prepare({0, 0, 1, 1});
    for (int i = 0; i < 4; ++i)
        R().On(i, [&](ArenaMain& a) {
            // Clients 0 and 1 are to return to wait-A and clients 2 and 3 to wait-B. The end of
            // the test checks these names.
            a.changingRoomName = i < 2 ? "wait-A" : "wait-B";
            APIData::GetSignUpResultPvPResponse pairing;
            pairing.roomID = match;
            pairing.team0UID = std::vector<std::string>{uids[0], uids[1]};
            pairing.team1UID = std::vector<std::string>{uids[2], uids[3]};
            ClientData::instance().getSignUpResultPvPRes = pairing;
        });
    // The full match room's master warms everybody up.
    R().On(0, [](ArenaMain& a) { ArenaCalls::Send<"Arena_GameWarmUp">(a); });
    ASSERT_TRUE(Until([&] { return AllIn(ArenaGameState::GameStart, {0, 1, 2, 3}); }));
    // The started state does not yet mean that every fighter is there, so all four names are
    // awaited on each of the four rosters.
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < 4; ++i)
            for (const char* name : {"User1", "User2", "User3", "User4"})
                if (!Net(i, name)) return false;
        return true;
    }));

    // One of team 1 falls: the team still stands.
    Hit(3, "User1", "User4");
    ASSERT_TRUE(Until([&] { return HP(0, "User4") == 0 && HP(2, "User4") == 0; }));
    // The master leaves; the new master re-counts with the leaver left out.
    R().With(0, [] { MultiplayerClient::Get().LeaveRoom(); });
    // Client 1 takes over as master. That client 2 counts 3 players shows that the departure has
    // reached the others too.
    ASSERT_TRUE(Until([&] { return R().Client(1).IsRoomHost() && R().Client(2).CurrentRoom()->PlayerCount() == 3; }));
    // Long enough for a count after the departure to have its effect. User2 and User3 still stand,
    // one on each side, so no loss call may have come.
    R().Frames(240);
    EXPECT_TRUE(AllIn(ArenaGameState::GameStart, {1, 2, 3}));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(losses[i].empty()) << "client " << i;

    // The last of team 1 falls; a second count within the delay sends a second call that changes nothing.
    Hit(2, "User2", "User3");
    ASSERT_TRUE(Until([&] { return HP(1, "User3") == 0; }));
    // Called on client 1, as it is the master now. The fall of User3 has already set off a count
    // of its own.
    R().With(1, [] { ArenaReferee::Instance()->Arena_DeathmatchWinOrLose(-1); });
    ASSERT_TRUE(Until([&] { return AllIn(ArenaGameState::Result, {1, 2, 3}); }));
    ASSERT_TRUE(Until([&] { return stand.ExitPvPReports().size() == 3; }));
    R().Frames(60);
    // Both calls name team 1 as the loser, one from each count. The report count above shows that
    // the second call did not make a client report again.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(losses[i], (std::vector<int>{1, 1})) << "client " << i;
    // The winner's result is 0 and the losers' is -1. Client 0 left before the end and has no
    // entry.
    EXPECT_EQ(PvPResults(), (std::map<std::string, int>{{uids[1], 0}, {uids[2], -1}, {uids[3], -1}}));
    EXPECT_EQ(stand.ExitPvPReports().size(), 3u) << "one report per client";

    // A defeat goes straight back to the waiting room; a victory shows the ranked result and the
    // statistics first.
    ASSERT_TRUE(Until([&] { return R().RoomName(2) == "wait-B" && R().RoomName(3) == "wait-B"; }));
    ASSERT_TRUE(Until([&] { return Shown(1, &ArenaMain::pvpResultPanel); }));
    EXPECT_EQ(R().RoomName(1), match);
    R().On(1, [](ArenaMain& a) { a.pvpResultPanel->Close(); });
    // Checked without waiting: closing the ranked result has to open the statistics in the same
    // step.
    ASSERT_TRUE(Shown(1, &ArenaMain::stageAnalyticsPanel));
    // Shows that the winner stays in the match room for as long as the statistics are open.
    R().Frames(20);
    EXPECT_EQ(R().RoomName(1), match);
    R().On(1, [](ArenaMain& a) { a.stageAnalyticsPanel->Close(); });
    ASSERT_TRUE(Until([&] { return R().RoomName(1) == "wait-A" && R().State(1) == 0; }));
}

// A custom room runs without the game server's result call, and its waiting room is the same room
// in another state. The test therefore watches the room's name, its open flag and each client's
// state, and closes the windows one client at a time.
TEST_F(BattleEnd, ACustomRoomSendsNoReportAndReturnsEachPlayerToItsWaitingRoom) {
    Make(3);
    ASSERT_TRUE(R().OpenRoom(StageType::PVPCustom, "Deathmatch", 0));
    const std::string room = R().RoomName(0);
    // One player on each side and a spectator, so a single strike on User2 leaves team 1 with
    // nobody standing.
    Prepare({0, 1, 5566});
    ReadyAndStart(3);
    ASSERT_TRUE(Until([&] { return AllIn(ArenaGameState::GameStart, {0, 1, 2}); }));
    ASSERT_TRUE(Until([&] { return Net(0, "User2") && Net(1, "User1") && Net(2, "User2"); }));

    Hit(1, "User1", "User2");
    ASSERT_TRUE(Until([&] { return AllIn(ArenaGameState::Result, {0, 1, 2}); }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(losses[i], std::vector<int>{1}) << "client " << i;
    // Each side's tip: the spectator sees the winners'.
    auto tips = [&](int i) {
        // The captions of all tips in the scene are joined into one string, so the checks search
        // in it and do not depend on how many tips there are or in which order.
        std::string seen;
        R().With(i, [&] {
            for (TipObject* tip : platform::Scenes().FindAllOfType<TipObject>())
                if (platform::TextLabel* label = tip->Caption.Get()) seen += label->Text();
        });
        return seen;
    };
    EXPECT_NE(tips(0).find("TipC_23"), std::string::npos) << tips(0);
    EXPECT_NE(tips(1).find("TipC_24"), std::string::npos) << tips(1);
    EXPECT_EQ(tips(1).find("TipC_23"), std::string::npos) << tips(1);
    EXPECT_NE(tips(2).find("TipC_23"), std::string::npos) << tips(2);
    ASSERT_TRUE(Until([&] {
        return Shown(0, &ArenaMain::stageAnalyticsPanel) && Shown(1, &ArenaMain::stageAnalyticsPanel) &&
               Shown(2, &ArenaMain::stageAnalyticsPanel);
    }));
    // By now every client shows its statistics, so a report sent at the end of the fight would
    // have been counted.
    EXPECT_EQ(server.CallCount("ExitPvP"), 0);
    EXPECT_FALSE(R().Client(0).CurrentRoom()->IsOpen());

    // The loser closes its window first: back in the same room's waiting room; the room stays closed
    // until the master closes its own.
    R().On(1, [](ArenaMain& a) { a.stageAnalyticsPanel->Close(); });
    ASSERT_TRUE(Until([&] { return R().Started(1) && R().State(1) == 0; }));
    EXPECT_EQ(R().RoomName(1), room);
    EXPECT_FALSE(R().Client(0).CurrentRoom()->IsOpen());
    R().On(0, [](ArenaMain& a) { a.stageAnalyticsPanel->Close(); });
    // The open and visible flags are read on client 1, which shows that the master's reopening has
    // reached another member and not only its own copy of the room.
    ASSERT_TRUE(Until([&] {
        return R().State(0) == 0 && R().Client(1).CurrentRoom()->IsOpen() &&
               R().Client(1).CurrentRoom()->IsVisible();
    }));
    EXPECT_EQ(R().RoomName(0), room);
    EXPECT_EQ(R().State(2), static_cast<int>(ArenaGameState::Result)) << "the spectator has not closed yet";
}

}  // namespace
