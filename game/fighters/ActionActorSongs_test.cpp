/*
 * Checks singing and song casts by the calls they put on the battle's channel and by the state
 * they leave on fighters, panels and music. BattleProbe sits on the arena object and writes down
 * the calls that arrive on its shared view. Songs runs one client in an offline room, where Spawn
 * makes fighters and registers them with the referee; SongRoom puts three clients in one room to
 * see which of them decides the hits. Both load SongTables before any fighter is made, and the
 * expected values follow from its numbers.
 */
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/SyncPanel.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SkillData.h"
#include "game/data/tables/SongData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DetectActorStateSing.h"
#include "game/fighters/ui/Clicker.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/MusicManager.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterFixture.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/TextLabel.h"

namespace {

using platform::Vector3;
using platform::net::MultiplayerClient;
using platform::net::SyncedView;
using platform::net::RemoteCall;
using platform::net::RemoteCallTarget;
using platform::testing::MultiplayerRig;

// Steps: 400 sings song 7, 401 song 8, 200 is an attack; 410 … 412 are the songs' entries.
constexpr const char* kSteps = R"([
  {"id": 400, "animationName": "SongCast", "isSong": true, "power": 7.9},
  {"id": 401, "animationName": "SongCast", "isSong": true, "power": 8},
  {"id": 200, "animationName": "Slash_2"},
  {"id": 410, "animationName": "Slash_2", "power": 1.5},
  {"id": 411, "animationName": "Slash_2", "power": 2},
  {"id": 412, "animationName": "Slash_2", "power": 3}])";

// Song 7: [direct, 0], [not direct, 50], [direct, 100]; song 8: a team entry without the formula and a
// singer-only entry without a parameter.
constexpr const char* kSongs = R"([
  {"id": 7, "audioName": "song_7", "BPM": 120, "songSkill": [
    {"threshold": 0, "target": 0, "skillID": 410, "functionID": 1, "functionParam": [5], "chargePrefabName": "charge_a"},
    {"threshold": 50, "target": 2, "skillID": 411, "functionID": 1, "isDirect": false, "chargePrefabName": "charge_b"},
    {"threshold": 100, "target": 2, "skillID": 412, "functionID": 1, "chargePrefabName": "charge_c"}]},
  {"id": 8, "audioName": "song_8", "BPM": 90, "songSkill": [
    {"threshold": 0, "target": 1, "skillID": 411, "functionID": 2},
    {"threshold": 0, "target": 2, "skillID": 412, "functionID": 1}]}])";

// The assertions here return only from this function, so a caller carries on after a failed load.
void SongTables() {
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps));
    ASSERT_TRUE(SongData::GetInstance().SetSongDataInfo(kSongs));
    // Both song steps get power type 1, and the entries inside a song take over the type and level
    // of the step that sings it: 410 ends up with type 1 and level 2 without a row of its own.
    ASSERT_TRUE(SkillData::GetInstance().SetSkillDataInfo(
        R"([{"id": 8, "skillID": 400, "powerType": 1}, {"id": 9, "skillID": 401, "powerType": 1}])"));
    // At level 2 and power type 1 the addition is half the step's power, so a power of 1.5 gains
    // 0.75.
    ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
        R"([{"level": 2, "skillAddition1": 0.5}])"));
}

// What crosses the battle's channel: song hits and charge effects, in arrival order.
class BattleProbe : public platform::Component {
public:
    // A hit is kept as "target skill power" and a charge as "target effect"; the source and
    // position of a hit are read but left out.
    std::vector<std::string> hits, charges;
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Arena_BeHitted", &BattleProbe::Arena_BeHitted);
        ops.Add("Arena_SingFX", &BattleProbe::Arena_SingFX);
    }
    void Arena_BeHitted(const RemoteCall& call) {
        std::string source, target;
        Vector3 position;
        int32_t skill = 0, power = 0;
        // Reads in the order the arguments were sent; a call that does not fit this list is not
        // recorded.
        if (call.Read(source, target, position, skill, power))
            hits.push_back(target + " " + std::to_string(skill) + " " + std::to_string(power));
    }
    void Arena_SingFX(const RemoteCall& call) {
        std::string target, charge;
        if (call.Read(target, charge)) charges.push_back(target + " " + charge);
    }
};

// The battle object: controller, referee, pool, the shared channel (scene view 1) and the probe.
BattleProbe* MakeBattle() {
    auto* battle = platform::CreateObject("Arena");
    auto* view = battle->AddComponent<SyncedView>();
    view->SetCallSenders(platform::net::RpcSenders::AnyMember);
    battle->AddComponent<ArenaMain>();
    // StopSong does nothing in any other state, so without this the stage music would not return
    // after a cast.
    battle->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
    battle->AddComponent<PoolManager>();
    auto* probe = battle->AddComponent<BattleProbe>();
    // The fixed id comes last, when the receivers are attached, and is the same on each client, so
    // that a call from one battle object reaches its counterparts.
    view->SetViewID(1);
    return probe;
}

class Songs : public ::testing::Test {
protected:
    Songs() : packs(Packs()) {
        EXPECT_EQ(packs.error, "");
        SongTables();
        auto& client = MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        packs.Frames(1);
        // Team 0 is what LocalTeam returns here, so fighters spawned on team 0 are friends and
        // those on team 1 enemies.
        client.SetLocalPlayerProperties(platform::Json{{"Team", 0}, {"Class", 4}});
        probe = MakeBattle();
        arena = ArenaMain::Instance();
        referee = ArenaReferee::Instance();
        arena->BGMAudioClip = FileManager::LoadBGM("stage");
        arena->FighterUI = platform::CreateObject("HUD")->GetHandle();

        auto* panel = platform::CreateObject("MusicGame");
        clicker = panel->AddComponent<Clicker>();
        auto* bgm = panel->AddComponent<platform::SoundSource>();
        // The source must not start by itself when the panel is switched on, or IsPlaying would
        // not prove that StartMusicGame started it.
        bgm->SetPlayWhenWoken(false);
        clicker->BGM = bgm->HandleOf<platform::SoundSource>();
        arena->MusicGameMain = clicker->HandleOf<Clicker>();
        panel->SetActive(false);

        auto* sync = platform::CreateObject("SyncPanel")->AddComponent<SyncPanel>();
        sync->Sync = platform::CreateObject("Sync", &sync->Object())
                         ->AddComponent<platform::TextLabel>()
                         ->HandleOf<platform::TextLabel>();
        syncPanel = &sync->Object();
        syncPanel->SetActive(false);
    }

    static std::vector<platform::AssetPackContents> Packs() {
        using P = FighterPacks;
        auto packs = FighterFixture::Packs();
        for (auto& pack : packs) {
            // Halfway through its one second the cast clip calls "SingSkill", so the cast and its
            // hits are 0.5 seconds apart.
            if (pack.name == "animation")
                pack.assets.push_back(P::Clip("SongCast", R"({"length": 1, "events": [
                  {"time": 0.5, "functionName": "SingSkill"}]})"));
            if (pack.name == "fx")
                for (const char* fx : {"charge_a", "charge_b", "charge_c"})
                    pack.assets.push_back(P::Template(fx, "{}"));
        }
        packs.push_back(P::Pack("bgm", {}, {P::Sound("song_7"), P::Sound("song_8"), P::Sound("stage")}));
        return packs;
    }

    // A started fighter named and registered as given: "own" is the local player's, "copy" a remote
    // player's copy, "npc" a computer-controlled one.
    ActionActor* Spawn(const std::string& name, const std::string& kind, int team, int skillQ = 400,
                       int skillW = 401) {
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        // The object name, the actor name and the referee's key are the same string, because a
        // cast reports Object().Name() as its source while its targets come from the referee's
        // keys.
        made->SetName(name);
        auto* fighter = made->GetComponent<ActionActor>();
        ArenaNetwork* net = nullptr;
        if (kind == "npc") {
            net = made->AddComponent<ArenaNPCNetwork>();
        } else {
            auto* view = made->AddComponent<SyncedView>();
            net = made->AddComponent<ArenaPlayerNetwork>();
            view->AddObserved(net);
            if (kind == "own") view->SetViewID(MultiplayerClient::Get().AllocateViewID());
        }
        net->actorName = name;
        net->actorStatus = {{"SP", 100}, {"MaxSP", 100}, {"Alpha", 100}, {"Beta", 100}, {"Gamma", 100}};
        referee->RegisterActor(name, net);
        fighter->isNPC = kind == "npc";
        // Together with isNPC this decides in SingSkill who sends the cast; a "copy" has both
        // flags false and sends nothing.
        fighter->isControllable = kind == "own";
        fighter->myTeam = team;
        fighter->SkillID_Q = skillQ;
        fighter->SkillID_W = skillW;
        fighter->SkillLV_Q = fighter->SkillLV_W = 2;
        // This frame starts the fighter, so the slots and levels have to be filled in before it.
        packs.Frames(1);
        return fighter;
    }
    std::string OwnName() {
        return "User" + std::to_string(MultiplayerClient::Get().LocalPlayer().ActorNumber());
    }
    std::string MusicClip() {
        platform::SoundSource* source = MusicManager::getMusicPlayer()->Source();
        return source && source->Clip() ? source->Clip()->name : "";
    }

    FighterPacks packs;
    BattleProbe* probe = nullptr;
    ArenaMain* arena = nullptr;
    ArenaReferee* referee = nullptr;
    Clicker* clicker = nullptr;
    platform::SceneObject* syncPanel = nullptr;
};

TEST_F(Songs, TheCastWalksDirectEntriesInOrderAndEndsAtTheFirstOneOutOfReach) {
    ActionActor* singer = Spawn(OwnName(), "own", 0);
    Spawn("NPC2", "npc", 1);
    Spawn("NPC3", "npc", 1);
    Spawn("NPC4", "npc", 0);
    EXPECT_EQ((*singer->SkillComponentLV)[410], 2);
    EXPECT_EQ((*singer->SkillComponentPowerType)[410], 1);

    EXPECT_EQ(singer->GetBPM(0), 120);
    EXPECT_EQ(singer->GetBPM(1), 90);
    // Here -1 and 5 lie outside the slots, while 2 is a valid slot to which Spawn gives no skill.
    for (int index : {-1, 2, 5})
        EXPECT_EQ(singer->GetBPM(index), 0) << index;

    singer->CastSongSkill(0, 70);
    // 70 × (1.5 + 1.5 × 0.5) + 5 = 162.5 on each enemy; the second entry is skipped, the third ends the walk.
    EXPECT_EQ(probe->hits, (std::vector<std::string>{"NPC2 410 162", "NPC3 410 162"}));

    // A team entry reaches the singer and its team-mates; another target value the singer alone. The
    // entry of another function than the formula's is sent with the value 0.
    probe->hits.clear();
    // Entry 412 gives 10 × (3 + 1.5) = 45, the absent parameter adding 0. Hits follow the order of
    // the referee's registry, not of spawning: NPC4 leads although the singer was registered
    // first.
    singer->CastSongSkill(1, 10);
    EXPECT_EQ(probe->hits,
              (std::vector<std::string>{"NPC4 411 0", OwnName() + " 411 0", OwnName() + " 412 45"}));

    // Below the first direct threshold nobody is hit, yet the controls come back for the own singer.
    probe->hits.clear();
    // Hidden first, so that the last check proves the cast itself showed it again.
    arena->HandleFightUI(false);
    ASSERT_TRUE(SongData::GetInstance().SetSongDataInfo(
        R"([{"id": 7, "songSkill": [{"threshold": 80, "target": 0, "skillID": 410, "functionID": 1}]}])"));
    singer->CastSongSkill(0, 79);
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_TRUE(arena->FighterUI->ActiveSelf());
}

TEST_F(Songs, TheOwnSingerSingsPlaysTheBeatGameCastsAndGetsItsControlsAndMusicBack) {
    ActionActor* singer = Spawn(OwnName(), "own", 0);
    Spawn("NPC2", "npc", 1);
    MusicManager::play(arena->BGMAudioClip, 0, 0);
    packs.Frames(2);

    // One call leads through BeginSinging and StartMusicGame: state, animation and slot come from
    // the first, the panel, clip, tempo and hidden UI from the second.
    singer->UseSkill("Q");
    EXPECT_EQ(singer->CurrentActionState(), ActionActor::Singing);
    EXPECT_EQ(singer->AC->GetLastAnimationName(), "Sing");
    EXPECT_EQ(singer->Sing_Index, 0);
    EXPECT_TRUE(clicker->Object().ActiveSelf());
    EXPECT_EQ(clicker->BGM->Clip()->name, "song_7");
    EXPECT_TRUE(clicker->BGM->IsPlaying());
    EXPECT_FLOAT_EQ(clicker->BPM, 120);
    EXPECT_FALSE(arena->FighterUI->ActiveSelf());
    EXPECT_EQ(probe->charges, std::vector<std::string>{OwnName() + " charge_a"})
        << "stages shown from the start";
    EXPECT_EQ(referee->SingType, "Alpha");

    // Set by hand instead of playing the beat game. The fraction is dropped, and 120 reaches the
    // entry at 100 that a power of 70 leaves out.
    referee->SingPower = 120.7f;
    singer->CastSingSkill();
    EXPECT_FALSE(clicker->Object().ActiveSelf());
    EXPECT_EQ(singer->Sing_Power, 120);
    EXPECT_EQ(singer->AC->GetLastAnimationName(), "SongCast");
    EXPECT_EQ(singer->CurrentActionState(), ActionActor::Singing) << "the cast animation ends the song";
    // CastSingSkill only starts the clip; the hits wait for the clip's event.
    EXPECT_TRUE(probe->hits.empty());

    // A slot outside the five: the cast only keeps its power.
    singer->Sing_Index = 7;
    singer->CastSingSkill();
    EXPECT_EQ(singer->Sing_Power, 120);
    EXPECT_EQ(singer->AC->GetLastAnimationName(), "SongCast");
    // Put back before the clip's event fires, because SingSkill reads Sing_Index at that moment
    // and not when the cast began.
    singer->Sing_Index = 0;

    // The cast clip's "SingSkill" sends the cast to every client, this one included.
    packs.Seconds(0.6);
    EXPECT_EQ(probe->hits, (std::vector<std::string>{"NPC2 410 275", OwnName() + " 412 540"}));
    EXPECT_TRUE(arena->FighterUI->ActiveSelf());
    packs.Frames(2);
    EXPECT_EQ(MusicClip(), "stage");
}

TEST_F(Songs, TeamMatesHearTheSongEnemiesKeepTheStageMusic) {
    MusicManager::play(arena->BGMAudioClip, 0, 0);
    packs.Frames(2);
    // The local team is 0, so neither the music nor the panel reacts to this singer, though its
    // state and slot are set all the same.
    ActionActor* enemy = Spawn("User7", "copy", 1);
    enemy->CB_Sing(0);
    packs.Frames(2);
    EXPECT_EQ(enemy->CurrentActionState(), ActionActor::Singing);
    EXPECT_EQ(MusicClip(), "stage");
    EXPECT_FALSE(syncPanel->ActiveSelf());

    ActionActor* mate = Spawn("User8", "copy", 0);
    mate->CB_Sing(1);
    packs.Frames(2);
    EXPECT_EQ(mate->Sing_Index, 1);
    EXPECT_EQ(MusicClip(), "song_8");
    EXPECT_TRUE(syncPanel->ActiveSelf());
    EXPECT_EQ(syncPanel->GetComponentInChildren<platform::TextLabel>()->Text(), "0%");

    // Outside GameStart the stage music does not come back.
    referee->GameState = ArenaGameState::Result;
    mate->StopSong();
    packs.Frames(2);
    EXPECT_EQ(MusicClip(), "song_8");
    referee->GameState = ArenaGameState::GameStart;
    mate->CB_CastSongSkill(1, 0);
    EXPECT_FALSE(syncPanel->ActiveSelf());
}

TEST_F(Songs, AComputerControlledSingerGathersPowerAndShowsEachStageItCrosses) {
    ActionActor* npc = Spawn("NPC5", "npc", 1);
    npc->CurrentActionState(ActionActor::Singing);
    npc->AC->PlayAnimationOnce("Sing", false);
    npc->Sing_Index = 0;
    // A leftover of 9 shows that starting a new song clears the power.
    npc->NPC_SingPower = 9;
    npc->StartNPCMusicGame();
    EXPECT_EQ(npc->NPC_SingPower, 0);
    EXPECT_EQ(probe->charges, std::vector<std::string>{"NPC5 charge_a"});

    // The effect charge_b appears although its entry is not direct: the stages ignore isDirect,
    // and only the hits depend on it.
    npc->NpcSingHit(120);  // past 50 and 100 at once
    EXPECT_EQ(probe->charges, (std::vector<std::string>{"NPC5 charge_a", "NPC5 charge_b", "NPC5 charge_c"}));
    EXPECT_FLOAT_EQ(npc->NPC_SingPower, 120);

    // The state stays Singing and only the last animation changes. That alone makes both calls
    // below return early, so the power stays at 120 and Sing_Power at 0.
    npc->AC->PlayAnimationOnce("Wave", false);  // a hit reaction, say
    npc->NpcSingHit(5);
    npc->NpcCastSingSkill();
    EXPECT_FLOAT_EQ(npc->NPC_SingPower, 120);
    EXPECT_EQ(npc->Sing_Power, 0);

    npc->AC->PlayAnimationOnce("Sing", false);
    npc->NpcCastSingSkill();
    EXPECT_EQ(npc->Sing_Power, 120);
    EXPECT_EQ(npc->AC->GetLastAnimationName(), "SongCast");
}

TEST_F(Songs, ChargeEffectsRetireTheFirstFrameTheSingerStopsAndPeerNamesAreChecked) {
    ActionActor* singer = Spawn("NPC6", "npc", 1);
    singer->CurrentActionState(ActionActor::Singing);
    auto* view = arena->Object().GetComponent<SyncedView>();
    view->RPC("Arena_SingFX", RemoteCallTarget::All, std::string("NPC6"), std::string("charge_a"));
    PoolManager* pool = PoolManager::GetInstance();
    ASSERT_EQ(pool->PoolingObjects["charge_a"].size(), 1u);
    PoolingObject* effect = pool->PoolingObjects["charge_a"][0].Get();
    ASSERT_NE(effect->Object().GetComponent<DetectActorStateSing>(), nullptr);
    packs.Frames(3);
    EXPECT_TRUE(effect->Object().ActiveSelf());
    singer->CurrentActionState(ActionActor::PostAttack);
    // One frame has to be enough for the effect to notice the new state, switch itself off and be
    // marked dead.
    packs.Frames(1);
    EXPECT_FALSE(effect->Object().ActiveSelf());
    EXPECT_TRUE(effect->IsDead);

    // Names from another client that name nothing show nothing.
    auto& log = packs.run.Log();
    view->RPC("Arena_SingFX", RemoteCallTarget::All, std::string("NPC6"), std::string("no_such_fx"));
    view->RPC("Arena_SingFX", RemoteCallTarget::All, std::string("NPC99"), std::string("charge_b"));
    EXPECT_TRUE(log.AnyContains("Arena_SingFX: no effect \"no_such_fx\""));
    EXPECT_TRUE(log.AnyContains("Arena_SingFX: no registered fighter \"NPC99\""));
    // The size is asserted first because the next check indexes the list. A size still at 1 also
    // shows that the pool did not grow for the unknown fighter.
    ASSERT_EQ(pool->PoolingObjects["charge_b"].size(), 1u) << "the one preloaded copy";
    EXPECT_TRUE(pool->PoolingObjects["charge_b"][0]->IsDead) << "not handed out";

    // A cast naming a slot without a song casts nothing.
    ActionActor* copy = Spawn("User9", "copy", 0, 200);
    copy->CB_CastSongSkill(0, 500);
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_TRUE(log.AnyContains("Song cast of User9 slot 0: no song"));
}

// --- Three clients in one room: the singer is not the master client.

class SongRoom : public ::testing::Test {
protected:
    // Works in two passes with frames between them: the first gives each client its tables,
    // properties, battle object and view id, the second builds the fighters, which needs the view
    // ids of all three clients.
    void SetUp() override {
        ASSERT_TRUE(rig.GatherInRoom("Battle", true));
        // Client 0 is on team 0 and the two others on team 1; each sings from slot Q.
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                SongTables();
                platform::Json props = {{"CB_MaxHP", 1000}, {"CB_MaxSP", 100},  {"Team", i == 0 ? 0 : 1},
                                        {"Class", 4},       {"Gender", 0},      {"MoveSpeed", 7},
                                        {"Voice", 1},       {"SkillID_Q", 400}, {"SkillID_W", 401},
                                        {"SkillID_E", -1},  {"SkillID_R", -1},  {"SkillID_T", -1}};
                for (const char* slot : {"Q", "W", "E", "R", "T"})
                    props[std::string("SkillLV_") + slot] = 2;
                ASSERT_TRUE(MultiplayerClient::Get().SetLocalPlayerProperties(props));
                probes.push_back(MakeBattle());
                viewIds.push_back(MultiplayerClient::Get().AllocateViewID());
            });
        rig.StepFrames(5);
        // Every client builds every player's fighter on that player's view id.
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                for (int owner = 0; owner < 3; ++owner) {
                    auto* object = platform::CreateObject("Fighter");
                    auto* fighter = object->AddComponent<ActionActor>();
                    auto* view = object->AddComponent<SyncedView>();
                    auto* net = object->AddComponent<ArenaPlayerNetwork>();
                    view->AddObserved(net);
                    // The three copies of one player's fighter share that player's id, so that a
                    // call on one copy reaches the others.
                    view->SetViewID(viewIds[owner]);
                    net->Init();
                    // Collected in client order, so singers[i] is client i's object for the same
                    // fighter.
                    if (owner == 1) singers.push_back(fighter);
                }
            });
        rig.StepFrames(3);
    }
    std::string Name(int i) { return "User" + std::to_string(rig.Client(i).LocalPlayer().ActorNumber()); }

    MultiplayerRig rig{3};
    std::vector<BattleProbe*> probes;
    std::vector<int> viewIds;
    std::vector<ActionActor*> singers;  // client 1's fighter as each client holds it
};

TEST_F(SongRoom, OneSongCastIsAppliedOnceOnEveryClient) {
    ASSERT_EQ(singers.size(), 3u);
    rig.With(1, [&] {
        ActionActor* singer = singers[1];
        ASSERT_TRUE(singer->isControllable);
        EXPECT_TRUE(singer->isSong_Q);
        singer->Sing_Index = 0;
        // A power of 70 reaches the direct entry at 0 but not the one at 100, so one entry is
        // applied.
        singer->Sing_Power = 70;
        ArenaMain::Instance()->FighterUI = platform::CreateObject("HUD")->GetHandle();
        ArenaMain::Instance()->HandleFightUI(false);
        // The cast animation's clip event on the singer's client.
        singer->Object().CallNamed("SingSkill");
        EXPECT_TRUE(probes[1]->hits.empty()) << "not the master: no hit is decided here";
        EXPECT_TRUE(ArenaMain::Instance()->FighterUI->ActiveSelf()) << "the singer's controls are back";
    });
    // The master turns the cast into one hit per target; every client receives each exactly once.
    const std::vector<std::string> expected = {Name(0) + " 410 162"};
    ASSERT_TRUE(rig.StepUntil([&] {
        return probes[0]->hits.size() >= 1 && probes[2]->hits.size() >= 1 && probes[1]->hits.size() >= 1;
    }));
    // One hit per client is not proof enough: the further frames give a duplicate time to arrive,
    // and the comparison below would then fail.
    rig.StepFrames(10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(probes[i]->hits, expected) << "client " << i;
}

}  // namespace
