/*
 * Plays one networked battle on three simulated clients in a single process and checks that they
 * end up with the same HP, damage logs, buffs and fighter states. SetUp gathers the clients in a
 * room and gives each its tables, battle object and fighters, and every test starts from there. A
 * test acts inside rig.With, which selects the client whose singletons and scene are in use, then
 * steps frames and compares the clients. Calls arrive within a few frames and each client computes
 * a hit itself, while states such as Down spread from the fighter's owner by its stream; several
 * tests work in the gap between the two.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/BuffPoint.h"
#include "game/arena/ComboManager.h"
#include "game/arena/Radio.h"
#include "game/arena/UIDamageText.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/StageInfoData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/FighterTemplateTypes.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/CoroutineHub.h"
#include "game/services/PoolManager.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/ConquestProbe.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "game/testing/RadioLines.h"
#include "game/testing/RigPacks.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/TextLabel.h"

namespace {

using P = FighterPacks;
using platform::net::MultiplayerClient;
using platform::net::SyncedView;

// The view ID is the same on every client, so all three copies of the enemy count as one networked
// object. The tests look the enemy up as NPC7, which ends in this ID, and SpawnFighters sets no
// name itself, so the two constants have to change together.
constexpr int kNPCView = 7;
constexpr const char* kNPC = "NPC7";

// Skill 10 the players' strike (power 1 grown by half at level 1), 20 the computer-controlled fighter's
// (power 2); 30 a healing step. The enemy carries a shield of 100 over every channel, back after 2 s.
void LoadTables() {
    // Step 21 is the heavy blow of the death test, 40 is the song passed to BeSingHitted, and
    // 999999 is what the players carry in slot T. A failed ASSERT leaves only this function, but
    // googletest then skips the test body, because the failure happened during SetUp.
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(R"([
        {"id": 10, "animationName": "Idle", "power": 1.0, "alpha": 5},
        {"id": 20, "animationName": "Idle", "power": 2.0, "alpha": 0},
        {"id": 21, "animationName": "Idle", "power": 10.0, "alpha": 0},
        {"id": 30, "animationName": "Idle", "power": -1.0, "alpha": 0},
        {"id": 40, "animationName": "Idle", "isSong": true},
        {"id": 999999, "animationName": "Idle"}])"));
    // All skills here are used at level 1, so each power is multiplied by 1.5: 1.5 for step 10, 3
    // for step 20, 15 for step 21 and -1.5 for the healing step 30.
    ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
        R"([{"level": 1, "skillAddition0": 0.5}])"));
    // With both constants at 100 the expected hit on the enemy works out by hand: its defence of
    // 60 leaves 100/160 = 0.625, and its alpha resistance of 20 leaves a further 100/120. So 140 ×
    // 1.5 × 0.625 × 100/120 = 109.4 counts as 109, and the channel without resistance gives 100 ×
    // 1.5 × 0.625 = 93.75, counted as 93.
    ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
        R"([{"key": "defenseConstant", "content": 100}, {"key": "resisatantConstant", "content": 100}])"));
    // This one buff serves several tests: the enemy gets it when its shield breaks, and
    // ReactionsFollowTheTargetsStateAndBuffs puts it on a player as super armour. Its duration of
    // 999 keeps it from running out in the middle of a test.
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(
        R"([{"id": 50, "type": 19, "duration": 999, "maxStackCount": 1}])"));
    // The enemy has attack 50 and no channel bonuses, so against a player without defence step 20
    // does 3 × 50 × 3 = 450 and step 21 does 3 × 50 × 15 = 2250. A change to atk or to the skill
    // powers changes those expected totals.
    ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(R"([{"id": 900, "team": 1, "maxHP": 3000, "maxSP": 100,
        "maxShield": 100, "shieldType": 7, "shieldPierce": 100, "shieldFX": "fx_npc_shield",
        "shieldBreakRestore": 2, "shieldBreakBuff": [50], "shieldBreakStun": 1, "atk": 50,
        "def": 60, "defAlpha": 20, "defBeta": 0, "defGamma": -10, "skillID_Q": 20, "skillID_W": 21, "moveSpeed": 3}])"));
}

std::vector<platform::AssetPackContents> Packs() {
    std::vector<platform::AssetPackContents> packs = FighterFixture::Packs();
    // The shield effect goes into the existing fx pack under the name that the enemy's shieldFX
    // entry gives. If no pack were called fx, nothing would be added here and no error raised.
    for (auto& pack : packs)
        if (pack.name == "fx") pack.assets.push_back(P::Template("fx_npc_shield", "{}"));
    // The trigger radius of 1.5 decides which test positions count as standing on the point: 0.5
    // away from the centre is inside, while the fighters' spawn places are outside the anchors
    // used below.
    packs.push_back(P::Pack("sceneobject", {}, {P::Template("BuffPoint", R"({"components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1.5}, {"type": "BuffPoint"}]})")}));
    return packs;
}

// Three clients in one room (client 0 the master), each with the battle object and the same fighters:
// every member's own and one enemy owned by the master.
class HitRoad : public ::testing::Test {
protected:
    // The order matters: join the room, publish the properties, wait until they are visible
    // everywhere, build every client's battle objects, and only then spawn fighters. A fatal
    // failure inside one of the lambdas leaves just that lambda, so the later steps still run
    // before the test body is skipped.
    void SetUp() override {
        ASSERT_EQ(content.error, "");
        ASSERT_TRUE(rig.GatherInRoom("Battle"));
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                // The three players differ only in RankLevel. Attack 100 with bonuses of 40, 0 and
                // 10 gives 140, 100 and 110 on the channels, 350 together; at skill level 1 that
                // is 525 against a target without defence, and also 525 for the healing step.
                platform::Json props = {
                    {"CB_MaxHP", 1000}, {"CB_MaxSP", 100}, {"Team", 0},       {"Class", 1},
                    {"Gender", 0},      {"MoveSpeed", 7},  {"Voice", 1},      {"RankLevel", i + 1},
                    {"SkillID_Q", 10},  {"SkillID_W", 30}, {"SkillID_E", -1}, {"SkillID_R", -1},
                    {"SkillID_T", 999999}, {"Arena_Atk", 100}, {"Arena_AtkAlpha", 40}, {"Arena_AtkBeta", 0},
                    {"Arena_AtkGamma", 10}, {"Arena_Def", 0}, {"Arena_DefAlpha", 0}, {"Arena_DefBeta", 0},
                    {"Arena_DefGamma", 0}};
                // The level of every slot is 1, which is the only level in the addition table.
                for (const char* slot : {"Q", "W", "E", "R", "T"})
                    props[std::string("SkillLV_") + slot] = 1;
                ASSERT_TRUE(MultiplayerClient::Get().SetLocalPlayerProperties(props));
            });
        // Properties travel over the network, so a client can know a member before it knows that
        // member's values. CB_MaxHP stands for the whole set here, since all properties are sent
        // in one call.
        ASSERT_TRUE(rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i) {
                const auto* room = rig.Client(i).CurrentRoom();
                if (!room || room->PlayerCount() != 3) return false;
                for (const auto& p : room->Players())
                    if (int32_t hp = 0; !p->TryGetProperty("CB_MaxHP", hp)) return false;
            }
            return true;
        }));
        // Two separate loops, so that every client has its referee, arena and pools before
        // fighters appear on any of them.
        for (int i = 0; i < 3; ++i)
            SetUpClient(i);
        for (int i = 0; i < 3; ++i)
            SpawnFighters(i);
        rig.StepFrames(3);
    }

    void SetUpClient(int i) {
        ASSERT_EQ(RigPacks::Prepare(rig, i, content.CdnUrl(), std::chrono::seconds(30)), "");
        rig.With(i, [&] {
            LoadTables();
            auto* room = platform::CreateObject("Room")->AddComponent<UIGameRoom>();
            room->BattlePage = platform::CreateObject("BattlePage")->GetHandle();
            // The template's name is also its key in the pool: Numbers looks the copies up under
            // "Number".
            room->DamagePrefab = platform::Scenes().CreateTemplate("Number");
            room->DamagePrefab->AddComponent<platform::TextLabel>();
            room->DamagePrefab->AddComponent<UIDamageText>();
            room->ChatTextArea =
                platform::CreateObject("Chat")->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
            platform::CreateObject("Combo")->AddComponent<ComboManager>();
            RadioLines::Serve();
            // The queue is held so that announcements stay in it: the first test reads QueuedKinds
            // only after it has settled, more than thirty frames after the shield broke.
            RadioLines::HoldQueue();
            platform::CreateObject("Radio")->AddComponent<Radio>();
            auto* battle = platform::CreateObject("Arena");
            auto* view = battle->AddComponent<SyncedView>();
            // All clients give the battle object the same view ID, which is how a call sent from
            // one arena finds the arena on the others.
            view->SetViewID(ArenaMain::kSceneViewID);
            ArenaCalls::ConfigureView(*view);
            // Hits are reported only in the fight.
            battle->AddComponent<ArenaReferee>()->GameState = ArenaGameState::GameStart;
            battle->AddComponent<ArenaMain>();
            battle->AddComponent<PoolManager>();
        });
    }

    // Each client builds all four fighters itself instead of receiving them over the network.
    // Names, positions and view IDs must therefore come out the same on every client, which is why
    // they are derived from the member's index and actor number.
    void SpawnFighters(int i) {
        rig.With(i, [&] {
            ArenaReferee::Instance()->UpdatePlayerList();
            for (int member = 0; member < 3; ++member) {
                int actor = rig.Client(member).LocalPlayer().ActorNumber();
                platform::SceneObject* made = platform::Scenes().CloneObject(*FileManager::LoadAvatar("PF_Fighter"));
                made->GetTransform().SetPosition({static_cast<float>(member), 0, 0});
                auto* view = made->AddComponent<SyncedView>();
                auto* net = made->AddComponent<ArenaPlayerNetwork>();
                view->AddObserved(net);
                // Each actor has its own range of kViewIdsPerActor view IDs, and the fighter takes
                // the first one after the base. The last test uses base + 2 as a second ID
                // belonging to the same member.
                view->SetViewID(actor * platform::net::kViewIdsPerActor + 1);
                net->Init();
            }
            platform::SceneObject* enemy = platform::Scenes().CloneObject(*FileManager::LoadAvatar("PF_Fighter"));
            enemy->GetTransform().SetPosition({0, 0, 5});
            auto* view = enemy->AddComponent<SyncedView>();
            auto* npc = enemy->AddComponent<ArenaNPCNetwork>();
            // The ID is set before Init, and it is a plain room-wide number outside the members'
            // ranges, since no single player's fighter is meant.
            view->SetViewID(kNPCView);
            npc->Init(900);
        });
    }

    // Takes the actor number from the client instead of assuming index + 1. The expected battle
    // log in the first test does spell out User1 to User3, so it relies on the actors being
    // numbered 1 to 3.
    std::string UserOf(int client) {
        return "User" + std::to_string(rig.Client(client).LocalPlayer().ActorNumber());
    }
    // Instance answers for the client that is active, so the pointer is fetched inside With. The
    // object belongs to that client and can be read after With has returned.
    ArenaReferee& RefereeAt(int i) {
        ArenaReferee* referee = nullptr;
        rig.With(i, [&] { referee = ArenaReferee::Instance(); });
        return *referee;
    }
    // Returns -1 when the name is not in that client's referee roster, which sets a fighter that
    // has been removed apart from one that is there with 0 HP. The test with the crossing strikes
    // relies on this.
    int Status(int client, const std::string& name, const char* key) {
        ArenaNetwork* net = RefereeAt(client).Find(name);
        return net ? net->Status(key) : -1;
    }
    // Searches the client's scene and not the referee's roster. It gives null if the object or its
    // ActionActor is absent, and most callers use the result directly, so the name must belong to
    // a fighter that still exists on that client.
    ActionActor* Fighter(int client, const std::string& name) {
        platform::SceneObject* o = rig.EngineAt(client).Scenes().Find(name);
        return o ? o->GetComponent<ActionActor>() : nullptr;
    }
    // The floating numbers client i showed since the last call, as "value colour".
    std::vector<std::string> Numbers(int i) {
        std::vector<std::string> shown;
        rig.With(i, [&] {
            for (auto& copy : PoolManager::GetInstance()->PoolingObjects["Number"]) {
                // Skips empty slots and copies already returned to the pool, so only numbers still
                // on display are listed.
                if (!copy || copy->IsDead || !copy->Object().ActiveSelf()) continue;
                auto* number = copy->Object().GetComponent<UIDamageText>();
                platform::Color c = number->Label->GetColor();
                // A colour other than the three named ones is reported as white, so "white" in an
                // expectation also stands for an unknown colour.
                const char* name = c == UIDamageText::Green ? "green"
                                   : c == UIDamageText::Red ? "red"
                                   : c == UIDamageText::Blue ? "blue"
                                                             : "white";
                shown.push_back(std::to_string(number->Value) + " " + name);
                // Retiring the copy by hand is what makes the next call start fresh; otherwise a
                // number still on screen would be listed twice.
                copy->IsDead = true;
                copy->Object().SetActive(false);
            }
        });
        return shown;
    }
    // The client argument is the reporter, and it has to be the right one: a strike on the enemy
    // is reported by the striker's client, a hit on a player by that player's own client. The hit
    // position is taken from the source's copy on the reporter. Four frames are enough for the
    // call to reach the others, but a changed state may need longer, hence Settle.
    void Report(int client, const std::string& source, const std::string& target, int skill) {
        rig.With(client, [&] {
            ActionActor* from = Fighter(client, source);
            ArenaMain::Instance()->BeHitted(source, target, from->GetTransform().Position(), skill);
        });
        rig.StepFrames(4);
    }

    // Lets the owners' streams overwrite the copies with current values, so comparisons of HP, SP
    // or shield are made after this and not straight after a hit.
    void Settle() { rig.StepFrames(30); }

    // The content must stay above the rig: members are built in this order and destroyed in
    // reverse, so the packs exist before the clients start and until the clients are gone.
    PackContent content{Packs(), false};
    platform::testing::MultiplayerRig rig{3};
};

// Three reports follow one another here, and the battle log adds them up, so the later
// expectations depend on the earlier hits. Logs and floating numbers are checked before Settle,
// status values after it.
TEST_F(HitRoad, OneReportedHitIsAppliedOnceAlikeOnEveryClient) {
    // Client 1's player strikes the enemy: 140, 100 and 110 on the channels after its defence and
    // resistances give 109 + 93 + 112; the shield over every channel takes all 314 and breaks.
    const std::string striker = UserOf(1);
    Report(1, striker, kNPC, 10);
    for (int i = 0; i < 3; ++i) {
        ArenaReferee& referee = RefereeAt(i);
        ASSERT_EQ(referee.damageLog.size(), 1u) << "client " << i;
        EXPECT_EQ(referee.damageLog[0].damage, -314) << "client " << i;
        // One hit shows two numbers, blue for the shield and white for the health. Both are 314,
        // although the shield held only 100.
        EXPECT_EQ(Numbers(i), (std::vector<std::string>{"314 blue", "314 white"})) << "client " << i;
    }
    // A stream packet of the owner sent before the hit may still replace a copy's table; the next ones
    // carry the same values every client computed.
    Settle();
    for (int i = 0; i < 3; ++i) {
        // The health falls by the full 314 as well; the shield of 100 takes nothing off it.
        EXPECT_EQ(Status(i, kNPC, "HP"), 3000 - 314) << "client " << i;
        EXPECT_EQ(Status(i, kNPC, "Shield"), 0) << "client " << i;
        ActionActor* enemy = Fighter(i, kNPC);
        EXPECT_TRUE(enemy->HasBuff(50)) << "the shield-break buff, client " << i;
        EXPECT_FALSE(enemy->NPC_ShieldFX) << "the shield effect is retired, client " << i;
        rig.With(i, [&] {
            const auto queue = Radio::Instance()->QueuedKinds();
            EXPECT_NE(std::find(queue.begin(), queue.end(), Radio::EventType::ENEMY_BREAK), queue.end())
                << "an enemy's break is announced, client " << i;
        });
    }
    // The state is checked on the master only, because the enemy is its fighter; the buff and the
    // shield above are checked on all three.
    EXPECT_EQ(Fighter(0, kNPC)->CurrentActionState(), ActionActor::Stun) << "the master stuns its fighter";
    rig.With(1, [&] { EXPECT_EQ(ComboManager::GetInstance()->hits, 1) << "the striker's own combo"; });
    rig.With(2, [&] { EXPECT_EQ(ComboManager::GetInstance()->hits, 0); });

    // The enemy strikes client 0's player: each client picks the colour for its own fighter.
    const std::string target = UserOf(0);
    Report(0, kNPC, target, 20);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Numbers(i), std::vector<std::string>{i == 0 ? "450 red" : "450 white"}) << "client " << i;
    Settle();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Status(i, target, "HP"), 1000 - 450) << "client " << i;
    // Client 2's player heals client 0's.
    Report(0, UserOf(2), target, 30);
    // Damage is kept as negative and healing as positive sums. The players' names come from the
    // room, and the entries stand in the order in which they were first logged, not sorted. The
    // step totals mix both signs, so the healing step appears as 525.
    const std::string expectedLog =
        R"({"playerList":{"User1":"P1","User2":"P2","User3":"P3"},)"
        R"("totalDamage":{")" + striker + R"(":-314,"NPC7":-450},"totalHeal":{")" + UserOf(2) +
        R"(":525},"totalBeDamaged":{"NPC7":-314,")" + target + R"(":-450},)"
        R"("totalSkillDamage":{"10":-314,"20":-450,"30":525}})";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Numbers(i), std::vector<std::string>{"525 green"}) << "client " << i;
    Settle();
    for (int i = 0; i < 3; ++i) {
        // The target stood at 550, so only 450 of the 525 could be restored, yet the log keeps the
        // full 525.
        EXPECT_EQ(Status(i, target, "HP"), 1000) << "healing stops at the maximum, client " << i;
        EXPECT_EQ(RefereeAt(i).ReturnBattleLog(), expectedLog) << "client " << i;
        EXPECT_EQ(RefereeAt(i).GetTotalHeal(UserOf(2)), 525);
    }

    // Each client restores the shield itself 2 s after the break, with its effect.
    ASSERT_TRUE(rig.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (Status(i, kNPC, "Shield") != 100) return false;
        return true;
    }));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Fighter(i, kNPC)->NPC_ShieldFX) << "client " << i;
}

// Checks the short time in which a fighter has 0 HP everywhere but is Down only on its owner. The
// death must be counted once on each client, whether the client learns of Down from the hit or
// from the stream.
TEST_F(HitRoad, ADeathLeavesTheSameTablesWithDownSetByTheOwnerOnly) {
    using C = StageInfoData::StarConditionType;
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            ArenaMain::Instance()->stageInfo.emplace();
            // The three conditions fill the counters StarConditionCount1 to 3 in this order: one
            // player's death gives 1, no monster killed gives 0, and the damage taken gives 2250.
            ArenaMain::Instance()->stageInfo->starCondition = {C::TotalDeaths, C::KillMonster, C::TotalHurt};
        });
    // The enemy's heavy step (15 × 50 on each channel) fells client 1's player, which that client reports.
    const std::string fallen = UserOf(1);
    // Calls BeHitted directly because Report would step four frames, and by then the owner's Down
    // might have reached the others. A single step delivers the call and leaves the gap open.
    rig.With(1, [&] {
        ArenaMain::Instance()->BeHitted(kNPC, fallen, Fighter(1, kNPC)->GetTransform().Position(), 21);
    });
    rig.Step();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RefereeAt(i).damageLog.size(), 1u) << "the call reached client " << i << " in one round";
    EXPECT_EQ(Fighter(1, fallen)->CurrentActionState(), ActionActor::Down) << "its owner puts it Down";
    for (int i : {0, 2}) {
        EXPECT_NE(Fighter(i, fallen)->CurrentActionState(), ActionActor::Down) << "client " << i;
        // A change that leaves it at 0 before the owner's Down arrives is no second death.
        rig.With(i, [&] { ArenaReferee::Instance()->Arena_ChangeHP(fallen, -5); });
    }
    ASSERT_TRUE(rig.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (Fighter(i, fallen)->CurrentActionState() != ActionActor::Down) return false;
        return true;
    })) << "the others learn Down from the owner's stream";
    for (int i = 0; i < 3; ++i) {
        ArenaMain* arena = nullptr;
        rig.With(i, [&] { arena = ArenaMain::Instance(); });
        EXPECT_EQ(Status(i, fallen, "HP"), 0) << "client " << i;
        EXPECT_EQ(Status(i, fallen, "SP"), Status(1, fallen, "SP")) << "client " << i;
        EXPECT_EQ(arena->StarConditionCount1, 1) << "one death, client " << i;
        EXPECT_EQ(arena->StarConditionCount2, 0) << "client " << i;
        // 3 channels × 50 × 15 = 2250, although the fighter had only 1000 HP. The extra change of
        // -5 on clients 0 and 2 must not be added, or they would differ from client 1.
        EXPECT_EQ(arena->StarConditionCount3, 2250) << "the hurt counts the whole change, client " << i;
        EXPECT_EQ(RefereeAt(i).damageLog.size(), 1u) << "client " << i;
    }
}

TEST_F(HitRoad, TwoStrikesCrossingOnAnEnemyAboutToFallAreLoggedAlikeOnEveryClient) {
    // Both strikers see the enemy standing; on each client the strike that lands first fells it, so the
    // other one meets a fighter that is Down (the master) or gone from the roster (the strikers).
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            ArenaNetwork* net = ArenaReferee::Instance()->Find(kNPC);
            // The values are set on all clients and then left to settle, so every copy starts from
            // 10 HP and no shield, and either strike alone is enough to fell the enemy.
            net->SetStatus("HP", 10);
            net->SetStatus("Shield", 0);
        });
    Settle();
    // No frame is stepped between the two reports, so neither striker knows of the other's hit
    // when it sends its own.
    for (int i : {1, 2})
        rig.With(i, [&] {
            ArenaMain::Instance()->BeHitted(UserOf(i), kNPC, Fighter(i, UserOf(i))->GetTransform().Position(), 10);
        });
    Settle();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RefereeAt(i).damageLog.size(), 2u) << "client " << i;
        // The same totals, each in the order this client logged its hits.
        for (int striker : {1, 2})
            EXPECT_EQ(RefereeAt(i).GetTotalDamage(UserOf(striker)), RefereeAt(0).GetTotalDamage(UserOf(1)))
                << "client " << i;
        EXPECT_EQ(RefereeAt(i).GetTotalBeDamaged(kNPC), 2 * RefereeAt(0).GetTotalDamage(UserOf(1))) << "client " << i;
        EXPECT_EQ(Status(i, kNPC, "HP"), -1) << "the fallen enemy left the roster, client " << i;
    }
}

// Hits the same player three times: in a counter stance, with super armour, and with neither. Each
// part brings the target back to a known state first, since they share one battle. All hits are
// reported by client 0, the target's owner.
TEST_F(HitRoad, ReactionsFollowTheTargetsStateAndBuffs) {
    const std::string target = UserOf(0);
    // The owner's state reaches the others through its stream.
    auto setState = [&](int32_t state) {
        rig.With(0, [&] { Fighter(0, target)->CurrentActionState(state); });
        return rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (Fighter(i, target)->CurrentActionState() != state) return false;
            return true;
        });
    };
    // A counter stance takes nothing; its first hit is answered.
    ASSERT_TRUE(setState(ActionActor::Counter));
    // The flag is set by hand on every client, so that the check below can show that each one
    // clears it after the hit.
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { Fighter(i, target)->ReadyForCounter = true; });
    Report(0, UserOf(1), target, 10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Status(i, target, "HP"), 1000) << "client " << i;
        EXPECT_FALSE(Fighter(i, target)->ReadyForCounter) << "client " << i;
        EXPECT_TRUE(RefereeAt(i).damageLog.empty()) << "client " << i;
    }
    // Super armour: the damage lands, no reaction.
    ASSERT_TRUE(setState(ActionActor::Idle));
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { Fighter(i, target)->AddBuff(50, 1); });
    Report(0, UserOf(1), target, 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Fighter(i, target)->CurrentActionState(), ActionActor::Idle) << "client " << i;
    Settle();
    // 350 on the three channels × 1.5 = 525, with no defence to reduce it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Status(i, target, "HP"), 1000 - 525) << "client " << i;
    // Without it the target is wounded.
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            Fighter(i, target)->RemoveBuff(50);
            // Gives back exactly the 525 lost, so the target is at 1000 again and the last hit
            // must lead to the same 475.
            ArenaReferee::Instance()->Arena_ChangeHP(target, 525);
        });
    Report(0, UserOf(1), target, 10);
    // The owner is checked right after the report; the copies may take longer, so they are waited
    // for.
    EXPECT_EQ(Fighter(0, target)->CurrentActionState(), ActionActor::Wound) << "on its owner";
    EXPECT_TRUE(rig.StepUntil([&] {
        return Fighter(1, target)->CurrentActionState() == ActionActor::Wound &&
               Fighter(2, target)->CurrentActionState() == ActionActor::Wound;
    })) << "and on the copies";
    Settle();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Status(i, target, "HP"), 1000 - 525) << "client " << i;
}

TEST_F(HitRoad, AStanceOrAFallTheStreamHasNotCarriedYetLeavesTheSameLogOnEveryClient) {
    // The owner of the target changes its state and the hit is reported in the same frame, so the other
    // clients meet the call with the state before it. The reporter's view holds on every client.
    const std::string target = UserOf(1);
    // One row of the table: the state all clients agree on first, the state the owner changes to
    // just before the report, whether a song is used in place of a strike, and how many log
    // entries each client must then have.
    struct Case {
        const char* what;
        int32_t before, after;
        bool song;
        size_t logged;
    };
    // In the first two rows the target's owner reports, so its newer state decides: a stance just
    // taken logs nothing even where a copy still shows Idle, and a stance just left logs the hit.
    // In the third row the master reports and still sees Idle, so the hit counts although the
    // owner already has the fighter Down.
    for (const Case& c : {Case{"a counter stance just taken", ActionActor::Idle, ActionActor::Counter, false, 0},
                          Case{"a counter stance just left", ActionActor::Counter, ActionActor::Idle, false, 1},
                          Case{"a song on a fighter just fallen", ActionActor::Idle, ActionActor::Down, true, 1}}) {
        SCOPED_TRACE(c.what);
        // All rows run in one battle, so the log is emptied first; otherwise the sizes and totals
        // of earlier rows would be added in.
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] { ArenaReferee::Instance()->InitDamageLog(); });
        rig.With(1, [&] { Fighter(1, target)->CurrentActionState(c.before); });
        ASSERT_TRUE(rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (Fighter(i, target)->CurrentActionState() != c.before) return false;
            return true;
        }));
        rig.With(1, [&] {
            // No frame is stepped between this change and the report, so the other clients receive
            // the call while still holding the earlier state.
            Fighter(1, target)->CurrentActionState(c.after);
            Fighter(1, target)->ReadyForCounter = c.after == ActionActor::Counter;
        });
        if (c.song) {
            // Songs are the master's to report; it still sees the fighter standing.
            rig.With(0, [&] {
                ArenaMain::Instance()->BeSingHitted(UserOf(0), target, Fighter(0, UserOf(0))->GetTransform().Position(),
                                                    40, 120);
            });
            // This path does not go through Report, so it needs its own frames for the call to
            // arrive.
            rig.StepFrames(4);
        } else {
            Report(1, kNPC, target, 20);
        }
        Settle();
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(RefereeAt(i).damageLog.size(), c.logged) << "client " << i;
            EXPECT_EQ(RefereeAt(i).GetTotalBeDamaged(target), RefereeAt(0).GetTotalBeDamaged(target)) << "client " << i;
        }
        if (c.logged) {
            // The song's damage is the power passed in, 120, while step 20 does its usual 450.
            EXPECT_EQ(RefereeAt(0).GetTotalBeDamaged(target), c.song ? -120 : -450);
        }
        EXPECT_FALSE(Fighter(1, target)->ReadyForCounter) << "a counter answers its first hit";
        // Back on its feet with full HP for the next case.
        rig.With(1, [&] { Fighter(1, target)->CurrentActionState(ActionActor::Idle); });
        // The HP is reset on every client at once and not just on the owner, so the next row does
        // not start with differing copies.
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] { ArenaReferee::Instance()->Find(target)->SetStatus("HP", 1000); });
        Settle();
    }
}

// Covers calls that take effect without a hit. Buff 50 is used throughout, so it has to be taken
// off again between the parts for the last check to mean anything.
TEST_F(HitRoad, BuffTipAndChatCallsReachEveryClient) {
    rig.With(2, [&] {
        // The call carries no fighter's name; every client gives the buff to the fighter of the
        // member who sent it. Arguments are passed with exact widths such as int32_t{50} to match
        // the types of the call.
        ASSERT_TRUE(ArenaCalls::Send<"Arena_AddBuff">(*ArenaMain::Instance(), int32_t{50}));
        ArenaMain::Instance()->Chat("hi");
    });
    rig.With(0, [&] {
        ASSERT_TRUE(ArenaCalls::Send<"Arena_EventBuff">(*ArenaMain::Instance(), uint8_t{2}, int32_t{50}, int32_t{0}));
        ASSERT_TRUE(ArenaCalls::Send<"Arena_EventBuff">(*ArenaMain::Instance(), uint8_t{3}, int32_t{50}, int32_t{0}));
    });
    rig.StepFrames(4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Fighter(i, UserOf(2))->HasBuff(50)) << "the sender's own fighter, client " << i;
        // Without this removal the capture check at the end would pass on the buff left over from
        // here.
        rig.With(i, [&] { Fighter(i, UserOf(2))->RemoveBuff(50); });
        EXPECT_FALSE(Fighter(i, UserOf(1))->HasBuff(50)) << "nobody else's, client " << i;
        EXPECT_TRUE(Fighter(i, kNPC)->HasBuff(50)) << "group 2: enemy computer-controlled fighters";
        rig.With(i, [&] {
            const std::string& chat = UIGameRoom::GetInstance()->ChatTextArea->Text();
            EXPECT_NE(chat.find("P3:hi"), std::string::npos) << chat;
        });
    }

    // A capture point placed at its anchor gives its buff to the fighter named by the master's call.
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { platform::CreateObject("BuffPoint1")->GetTransform().SetLocalPosition({3, 0, 3}); });
    // The first argument picks the anchor, 1 for BuffPoint1, and the second is the buff that the
    // point will give. Only the master may place a point.
    rig.With(0, [&] { ArenaCalls::Send<"Arena_RespawnBuffPoint">(*ArenaMain::Instance(), int32_t{1}, int32_t{50}); });
    rig.StepFrames(4);
    rig.With(0, [&] { ArenaMain::Instance()->ConquestBuffPoint("BuffPoint", UserOf(2)); });
    rig.StepFrames(4);
    for (int i = 0; i < 3; ++i) {
        platform::SceneObject* point = nullptr;
        rig.With(i, [&] {
            auto& copies = PoolManager::GetInstance()->PoolingObjects["BuffPoint"];
            // The pointer stays null unless the pool holds exactly one copy, so a point created
            // twice fails the check below.
            if (copies.size() == 1 && copies[0]) point = &copies[0]->Object();
        });
        ASSERT_NE(point, nullptr) << "one pooled point, client " << i;
        EXPECT_EQ(point->GetTransform().LocalPosition(), (platform::Vector3{3, 0, 3})) << "client " << i;
        // A captured point is switched off but stays in the pool, which is why it can still be
        // found here.
        EXPECT_FALSE(point->ActiveSelf()) << "retired, client " << i;
        EXPECT_TRUE(Fighter(i, UserOf(2))->HasBuff(50)) << "client " << i;
    }
}

// A member may take only itself out of the game. The call comes from client 2 about its own
// fighter and must act on every client, while the name label is set up and checked on client 0
// alone.
TEST_F(HitRoad, APlayerOutOfTheGameIsGreyedAndTakenOutOnEveryClient) {
    const std::string out = UserOf(2);
    rig.With(0, [&] {
        ArenaMain* arena = ArenaMain::Instance();
        arena->gameObjectName_ally1 = out;
        arena->nameText_ally1 =
            platform::CreateObject("Ally1Name")->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
    });
    rig.With(2, [&] { ASSERT_TRUE(ArenaCalls::Send<"Arena_OutOfGame">(*ArenaMain::Instance(), out)); });
    rig.StepFrames(4);
    for (int i = 0; i < 3; ++i) {
        ActionActor* f = Fighter(i, out);
        EXPECT_FALSE(f->CanRevive) << "client " << i;
        EXPECT_EQ(f->CurrentActionState(), ActionActor::Down) << "client " << i;
        EXPECT_EQ(Status(i, out, "HP"), 0) << "client " << i;
    }
    rig.With(0, [&] {
        EXPECT_NE(ArenaMain::Instance()->nameText_ally1->GetColor(), platform::Color::White()) << "greyed";
        // A revive no longer brings it back.
        ArenaReferee::Instance()->Arena_Revive(out, ArenaReferee::Instance()->Find(out));
        EXPECT_EQ(Status(0, out, "HP"), 0);
    });
}

// Capturing takes an uninterrupted stay, and an opponent on the point stops the count. The probe
// on each battle object counts the capture calls, so a capture announced twice would show even
// though the buff looks the same.
TEST_F(HitRoad, ACapturePointContestedAndThenTakenGivesItsBuffOnceOnEveryClient) {
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            platform::CreateObject("BuffPoint1")->GetTransform().SetLocalPosition({10, 0, 10});
            ArenaMain::Instance()->Object().AddComponent<ConquestProbe>();
        });
    rig.With(0, [&] { ArenaCalls::Send<"Arena_RespawnBuffPoint">(*ArenaMain::Instance(), int32_t{1}, int32_t{50}); });
    rig.StepFrames(4);
    // Where the fighters stand, the same on every client (the fixture has no floor: they are held there).
    std::map<std::string, platform::Vector3> standing;
    // Runs for every fighter placed so far, on all clients, because each client has its own copy
    // and its own trigger on the point.
    auto hold = [&] {
        for (const auto& place : standing)
            for (int i = 0; i < 3; ++i)
                rig.With(i, [&] { Fighter(i, place.first)->GetTransform().SetPosition(place.second); });
    };
    auto moveTo = [&](const std::string& name, platform::Vector3 at) {
        standing[name] = at;
        hold();
    };
    // Measures in client 0's game time, not in frames, and puts the fighters back before each step
    // so that they do not fall out of the trigger.
    auto seconds = [&](double s) {
        const double until = rig.EngineAt(0).GetTime().GameTime() + s;
        while (rig.EngineAt(0).GetTime().GameTime() < until) {
            hold();
            rig.Step();
        }
    };
    // Also finds a point that has been switched off, since the test checks afterwards that it was
    // retired.
    auto point = [&](int i) {
        BuffPoint* found = nullptr;
        rig.With(i, [&] {
            for (auto& copy : PoolManager::GetInstance()->PoolingObjects["BuffPoint"])
                if (copy) found = copy->Object().GetComponent<BuffPoint>();
        });
        return found;
    };
    const std::string taker = UserOf(1), rival = UserOf(2);
    // All players start in team 0. With the rival in team 1 on every client, its arrival on the
    // point is an opponent's and contests it.
    for (int i = 0; i < 3; ++i) Fighter(i, rival)->myTeam = 1;

    moveTo(taker, {10, 0, 10});
    seconds(2);
    // Half a unit from the centre, well inside the radius of 1.5, so both fighters stand on the
    // point together.
    moveTo(rival, {10.5f, 0, 10});
    seconds(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(point(i), nullptr) << "client " << i;
        EXPECT_TRUE(point(i)->Object().ActiveSelf()) << "contested, client " << i;
        // The taker stood alone for 2 s and the rival then stayed for 3 s, so a count that kept
        // running would be near 5.
        EXPECT_NEAR(point(i)->conquestTime, 2, 0.2f) << "frozen, client " << i;
        EXPECT_FALSE(Fighter(i, taker)->HasBuff(50)) << "client " << i;
    }
    moveTo(rival, {30, 0, 30});
    // The capture needs more than 3.5 s and at most 4.7 s after the rival leaves. Had the count
    // gone on from 2, it would have reached 4.7 after 2.7 s, and the taker would already have the
    // buff at this check.
    seconds(3.5);
    EXPECT_FALSE(Fighter(0, taker)->HasBuff(50)) << "the count restarted when the rival left";
    seconds(1.2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Fighter(i, taker)->HasBuff(50)) << "client " << i;
        EXPECT_FALSE(Fighter(i, rival)->HasBuff(50)) << "client " << i;
        EXPECT_FALSE(point(i)->Object().ActiveSelf()) << "retired, client " << i;
        rig.With(i, [&] { EXPECT_EQ(ArenaMain::Instance()->Object().GetComponent<ConquestProbe>()->calls, 1) << "client " << i; });
    }
}

// A member whose client was modified sends what its part in the battle does not allow: the other
// clients drop each call with a warning and play on, while the calls of the right senders still work.
TEST_F(HitRoad, CallsAMemberMayNotSendAreDroppedAndTheBattleGoesOn) {
    using StageType = RelayManager::StageType;
    constexpr int kCheat = 2;
    const std::string cheat = UserOf(kCheat), ally = UserOf(1), master = UserOf(0);
    const std::string cheatActor = std::to_string(rig.Client(kCheat).LocalPlayer().ActorNumber());
    // Sets the game state and the room type directly on every client, without a call, so each case
    // begins under its own conditions whatever the one before left.
    auto everywhere = [&](ArenaGameState state, StageType room) {
        for (int i = 0; i < 3; ++i)
            rig.With(i, [&] {
                ArenaReferee::Instance()->GameState = state;
                RelayManager::stageType() = room;
            });
    };
    auto args = [](auto... a) { return platform::Json::array({platform::net::ToValue(a)...}); };
    const platform::Vector3 at{0, 0, 0};
    // Its view does not hold the calls back that only the master may send.
    SyncedView* cheatView = nullptr;
    // The old view gets a frame to disappear before another one takes over the same view ID. From
    // here on this client sends through cheatView, by call name and with raw arguments.
    rig.With(kCheat, [&] { platform::Scenes().Destroy(ArenaMain::Instance()->Object().GetComponent<SyncedView>()); });
    rig.StepFrames(1);
    rig.With(kCheat, [&] {
        cheatView = ArenaMain::Instance()->Object().AddComponent<SyncedView>();
        cheatView->SetCallSenders(platform::net::RpcSenders::AnyMember);
        cheatView->SetViewID(ArenaMain::kSceneViewID);
    });
    // A capture point from the master, far from everybody.
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { platform::CreateObject("BuffPoint1")->GetTransform().SetLocalPosition({40, 0, 40}); });
    rig.With(0, [&] { ASSERT_TRUE(ArenaCalls::Send<"Arena_RespawnBuffPoint">(*ArenaMain::Instance(), int32_t{1}, int32_t{50})); });
    rig.StepFrames(4);
    // Unlike the lookup in the capture test, this one finds only points still active, so null
    // means that the point was retired.
    auto point = [&](int i) {
        BuffPoint* found = nullptr;
        rig.With(i, [&] {
            for (auto& copy : PoolManager::GetInstance()->PoolingObjects["BuffPoint"])
                if (copy && copy->Object().ActiveSelf()) found = copy->Object().GetComponent<BuffPoint>();
        });
        return found;
    };
    ASSERT_NE(point(1), nullptr);
    auto arenaAt = [&](int i) {
        ArenaMain* arena = nullptr;
        rig.With(i, [&] { arena = ArenaMain::Instance(); });
        return arena;
    };

    // A row with no text of its own expects the general "from actor ... dropped" warning, which
    // must then also name the call in quotes. Rows with their own text already contain the call's
    // name. The times field repeats the call within one frame.
    struct Case {
        const char* what;
        ArenaGameState state;
        StageType room;
        const char* call;
        platform::Json args;
        // What an honest client still shows afterwards.
        std::function<bool(int)> unchanged;
        const char* logged = nullptr;
        int times = 1;
    };
    using S = ArenaGameState;
    // This ID lies in the member's own range, next to that of its first fighter, so the call
    // cannot be turned down for using somebody else's ID.
    const int ownSecondView = rig.Client(kCheat).LocalPlayer().ActorNumber() * platform::net::kViewIdsPerActor + 2;
    // All rows run in one battle with no reset of logs, HP or buffs. The checks for an empty
    // damage log or full HP therefore hold only while every earlier row left nothing behind, so a
    // row that is meant to take effect does not belong in this table.
    const Case cases[] = {
        {"a capture decided by a member", S::GameStart, StageType::Stage, "Arena_ConquestBuffPoint",
         args("BuffPoint", cheat),
         [&](int i) { return point(i) && !Fighter(i, cheat)->HasBuff(50); }},
        {"a capture point placed by a member", S::GameStart, StageType::Stage, "Arena_RespawnBuffPoint",
         args(int32_t{1}, int32_t{51}), [&](int i) { return point(i) && point(i)->buffID == 50; }},
        {"a song's power from a member", S::GameStart, StageType::Stage, "Arena_BeHitted",
         args(cheat, ally, at, int32_t{40}, int32_t{100000}), [&](int i) { return Status(i, ally, "HP") == 1000; }},
        {"song power on a strike from a member", S::GameStart, StageType::Stage, "Arena_BeHitted",
         args(cheat, kNPC, at, int32_t{10}, int32_t{100000}),
         [&](int i) { return RefereeAt(i).damageLog.empty(); }},
        {"a hit on another player's fighter", S::GameStart, StageType::Stage, "Arena_BeHitted",
         args(cheat, ally, at, int32_t{10}, int32_t{0}), [&](int i) { return Status(i, ally, "HP") == 1000; }},
        {"a hit between computer-controlled fighters", S::GameStart, StageType::Stage, "Arena_BeHitted",
         args(kNPC, kNPC, at, int32_t{20}, int32_t{0}), [&](int i) { return RefereeAt(i).damageLog.empty(); }},
        {"a hit before the fight", S::Ready, StageType::Stage, "Arena_BeHitted",
         args(kNPC, cheat, at, int32_t{20}, int32_t{0}), [&](int i) { return RefereeAt(i).damageLog.empty(); }},
        {"a ranked cancel in the fight", S::GameStart, StageType::Stage, "Arena_SignUpMatchCancel", args(),
         [&](int i) { return RefereeAt(i).GameState == S::GameStart; }},
        {"a revive in a player-versus-player room", S::GameStart, StageType::PVP, "Arena_ReviveInBattle", args(),
         [&](int i) { return Status(i, master, "HP") == 100; }},
        {"the victory from a member", S::GameStart, StageType::Stage, "Arena_Victory", args(),
         [&](int i) { return RefereeAt(i).GameState == S::GameStart; }},
        {"the warm-up from a member", S::GameStart, StageType::Stage, "Arena_GameWarmUp", args(),
         [&](int i) { return RefereeAt(i).GameState == S::GameStart; }},
        {"a shield break from a member", S::GameStart, StageType::Stage, "Arena_ShieldBreak", args(kNPC),
         [&](int i) { return !Fighter(i, kNPC)->HasBuff(50); }},
        {"a script buff from a member", S::GameStart, StageType::Stage, "Arena_EventBuff",
         args(uint8_t{0}, int32_t{50}, int32_t{0}), [&](int i) { return !Fighter(i, master)->HasBuff(50); }},
        {"another player taken out of the game", S::GameStart, StageType::Stage, "Arena_OutOfGame", args(ally),
         [&](int i) { return Fighter(i, ally)->CanRevive && Status(i, ally, "HP") == 1000; }},
        {"the stage's reports closed before its verdict", S::GameStart, StageType::Stage, "Arena_ReportsClosed",
         args(), [&](int i) { return arenaAt(i)->reportsClosed.empty(); }},
        {"matchmaking started by a member", S::Waiting, StageType::WaitingRoom, "Arena_SignUpMatchStart",
         args("team"), [&](int i) { return RefereeAt(i).GameState == S::Waiting; }},
        {"the fight opened by a member", S::Ready, StageType::Stage, "Arena_GameStart", args(),
         [&](int i) { return RefereeAt(i).GameState == S::Ready; }},
        {"one member ready three times", S::Ready, StageType::Stage, "Arena_BeReady", args(),
         [&](int i) { return arenaAt(i)->BeReadyPlayerNum == 1 && !arenaAt(i)->isReadyToGo; },
         "Arena_BeReady from actor %s dropped: counted already", 3},
        {"a second fighter of one member", S::Ready, StageType::Stage, "Arena_SpawnPlayer",
         args(int32_t{ownSecondView}, std::string("{}")),
         [&](int i) { return !rig.Client(i).FindView(ownSecondView); },
         "Arena_SpawnPlayer from actor %s refused: its fighter exists"},
    };
    // The master's fighter is hurt beforehand so that a revive would be visible: it must stay at
    // 100 in the player-versus-player room and rise to 1000 when the same call is sent in a stage
    // at the end.
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { ArenaReferee::Instance()->Find(master)->SetStatus("HP", 100); });
    rig.StepFrames(10);
    for (const Case& c : cases) {
        everywhere(c.state, c.room);
        // Emptied for each row, so a warning found afterwards was written because of that row.
        for (int i = 0; i < 3; ++i) rig.Test(i).Log().Clear();
        rig.With(kCheat, [&] {
            for (int k = 0; k < c.times; ++k) cheatView->SendRpc(c.call, platform::net::RemoteCallTarget::All, c.args);
        });
        rig.StepFrames(10);
        // The master's calls the view itself drops, the others the call table.
        std::string logged = c.logged ? c.logged : "from actor %s dropped";
        // Every text must contain %s: find would otherwise return npos, and replace throws
        // out_of_range for such a position.
        logged.replace(logged.find("%s"), 2, cheatActor);
        // Only clients 0 and 1 are checked, because they are the ones that have to refuse the
        // call; what client 2 does to itself does not matter.
        for (int i : {0, 1}) {
            EXPECT_TRUE(c.unchanged(i)) << c.what << ", client " << i;
            bool warned = false;
            for (const platform::LogLine& line : rig.Test(i).Log().Lines())
                warned = warned || (line.level == platform::LogLevel::Warning &&
                                    (c.logged || line.text.find(std::string("\"") + c.call + "\"") != std::string::npos) &&
                                    line.text.find(logged) != std::string::npos);
            EXPECT_TRUE(warned) << c.what << ", client " << i << "\n" << rig.Test(i).Log().Dump();
        }
        // Past the log's one line a second for a call and sender.
        rig.StepFrames(70);
    }

    // The battle goes on: the right senders' calls still work.
    everywhere(ArenaGameState::GameStart, StageType::Stage);
    rig.With(kCheat, [&] {
        // Client 2 may report this hit because the target is its own fighter. It must be the only
        // entry in the log, which also shows that none of the refused hits was recorded.
        ArenaMain::Instance()->BeHitted(kNPC, cheat, Fighter(kCheat, kNPC)->GetTransform().Position(), 20);
    });
    rig.StepFrames(4);
    // Uses the point placed at the start of the test, which must have outlived the refused capture
    // and the refused respawn.
    rig.With(0, [&] { ArenaMain::Instance()->ConquestBuffPoint("BuffPoint", ally); });
    rig.With(kCheat, [&] { cheatView->SendRpc("Arena_ReviveInBattle", platform::net::RemoteCallTarget::All, args()); });
    rig.StepFrames(10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RefereeAt(i).damageLog.size(), 1u) << "its own fighter's hit, client " << i;
        EXPECT_TRUE(Fighter(i, ally)->HasBuff(50)) << "the master's capture, client " << i;
        EXPECT_EQ(point(i), nullptr) << "the point retired, client " << i;
        EXPECT_EQ(Status(i, master, "HP"), 1000) << "a revive bought in a stage, client " << i;
    }
    // The cancel refused during the fight is accepted here, since the room is now a waiting room
    // in matchmaking; the same member sends it through the same view.
    everywhere(ArenaGameState::MatchMaking, StageType::WaitingRoom);
    rig.With(kCheat, [&] { cheatView->SendRpc("Arena_SignUpMatchCancel", platform::net::RemoteCallTarget::All, args()); });
    rig.StepFrames(10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RefereeAt(i).GameState, ArenaGameState::Waiting) << "a member's own cancel, client " << i;
}

}  // namespace
