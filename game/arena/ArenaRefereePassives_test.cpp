// Passive skills on one client in virtual time (frames of 0.25 s): the collection from "PSkill" and the
// computer-controlled fighter's list, each kind's rule, and the fresh pool after a revive.
#include <gtest/gtest.h>

#include <functional>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ComboManager.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/PassiveData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/testing/TestEngine.h"

namespace {

// Every passive triggers buff 70 of the same id, stacking to 99 and lasting the whole battle, so its
// stack counts the triggers. 71 is held while in an HP band.
constexpr const char* kBuffs = R"([
    {"id": 70, "type": 2, "duration": 999, "maxStackCount": 99},
    {"id": 71, "type": 3, "duration": 999, "maxStackCount": 99}])";

// 1 timer at 30 s, twice more every 10 s; 2 the same without a first trigger; 3 at 0 s, no repeats;
// 4 HP band 0–300 ‰ held; 5 the same band once; 6 the same band every frame; 7 SP band 500–1000 ‰ held;
// 8 HP_HURT per 500 up to 3 times; 9 GAIN_GAMMA per 50 without a limit; 10 NONE; 12 an unknown kind.
constexpr const char* kPassives = R"([
    {"id": 1, "type": 1, "parameter1": 30, "parameter2": 2, "parameter3": 10, "triggerBuff": [70]},
    {"id": 2, "type": 1, "parameter1": -1, "parameter2": 2, "parameter3": 10, "triggerBuff": [70]},
    {"id": 3, "type": 1, "parameter1": 0, "parameter2": 0, "parameter3": 0, "triggerBuff": [70]},
    {"id": 4, "type": 2, "parameter1": 0, "parameter2": 300, "parameter3": 0, "triggerBuff": [71]},
    {"id": 5, "type": 2, "parameter1": 0, "parameter2": 300, "parameter3": 1, "triggerBuff": [70]},
    {"id": 6, "type": 2, "parameter1": 0, "parameter2": 300, "parameter3": 2, "triggerBuff": [70]},
    {"id": 7, "type": 3, "parameter1": 500, "parameter2": 1000, "parameter3": 0, "triggerBuff": [71]},
    {"id": 8, "type": 11, "parameter1": 500, "parameter2": 3, "triggerBuff": [70]},
    {"id": 9, "type": 10, "parameter1": 50, "parameter2": 0, "triggerBuff": [70]},
    {"id": 10, "type": 0, "triggerBuff": [70]},
    {"id": 12, "type": 12, "triggerBuff": [70]}])";

// A quarter second is a power of two, so match time and the timers' countdowns add up without
// rounding: 30 s is exactly 120 frames, and a 10 s repeat runs out after exactly 40.
platform::EngineOptions QuarterSecondFrames() {
    platform::EngineOptions options;
    options.fixedStep = 0.25;
    return options;
}

// One offline client with the battle object and two fighters. A test gives the fighters their
// passives with Hold, opens the match with Start, lets frames run with Seconds, and reads the
// outcome from the buff stacks.
struct PassiveBattle {
    // The local player's "User1" and the computer-controlled "NPC7".
    PassiveBattle() : engine(QuarterSecondFrames()) {
        // Both tables are filled before a test can call Hold, which looks its rows up by id.
        EXPECT_TRUE(BuffData::GetInstance().SetBuffInfo(kBuffs));
        EXPECT_TRUE(PassiveData::GetInstance().SetPassiveInfo(kPassives));
        auto& client = platform::net::MultiplayerClient::Get();
        // The room comes before the fighters because the local fighter's name and view ID are both
        // built from the local player's actor number.
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        platform::SceneObject* battle = platform::CreateObject("ArenaMain");
        referee = battle->AddComponent<ArenaReferee>();
        // The timer passives read their match time from this component. Without an instance that
        // time stays 0, and a timer set for 30 s would not fire.
        script = battle->AddComponent<ArenaEvent>();
        me = Fighter("User" + std::to_string(client.LocalPlayer().ActorNumber()), false);
        npc = Fighter("NPC7", true);
        engine->Step();
    }

    ArenaNetwork* Fighter(const std::string& name, bool isNPC) {
        platform::SceneObject* o = platform::CreateObject(name);
        auto* actor = o->AddComponent<ActionActor>();
        actor->isNPC = isNPC;
        ArenaNetwork* net = nullptr;
        if (isNPC) {
            net = o->AddComponent<ArenaNPCNetwork>();
        } else {
            auto* view = o->AddComponent<platform::net::SyncedView>();
            // The owner's actor number picks the block of view IDs, and the fighter takes number 1
            // within it. The three-client test builds its IDs by the same formula.
            view->SetViewID(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber() *
                                platform::net::kViewIdsPerActor + 1);
            net = o->AddComponent<ArenaPlayerNetwork>();
        }
        // The passive rules reach the fighter through this handle; a roster entry whose handle is
        // empty is skipped.
        net->actionActorScript = actor->HandleOf<ActionActor>();
        // The starting values lie outside the bands in kPassives: full HP is above 300 ‰ and SP 0
        // is below 500 ‰. A case has to move a value before a band passive reacts.
        net->actorStatus = {{"HP", 1000}, {"MaxHP", 1000}, {"SP", 0}, {"MaxSP", 1000}, {"Gamma", 100}};
        referee->RegisterActor(name, net);
        return net;
    }
    // Gives the fighter exactly these passives.
    void Hold(ArenaNetwork* who, std::initializer_list<int> ids) {
        ActionActor& fighter = *who->actionActorScript;
        // Whatever the fighter collected by itself is dropped, so that the stacks count the listed
        // passives alone.
        fighter.passivePool.clear();
        // Each id needs a row in kPassives, since the lookup result is dereferenced directly. The
        // records keep the order of the ids, and the cases rely on it when they index passivePool.
        for (int id : ids)
            fighter.passivePool.push_back(PassiveRecord{*PassiveData::GetInstance().GetPassiveInfo(id)});
    }
    void Start() {
        // Passives are evaluated in this state. Match time is set back to 0 with it, so the frames
        // spent on setup do not count toward a timer's first time.
        referee->GameState = ArenaGameState::GameStart;
        script->gameTime = 0;
    }
    // A buff that is not held reads as 0, so one number covers both presence and the count of
    // triggers.
    int Stack(ArenaNetwork* who, int buff) const {
        for (const BuffRecord& b : who->actionActorScript->buffPool)
            if (b.ID == buff) return b.Stack;
        return 0;
    }
    // Four frames make a second and the product is truncated, so times should be multiples of
    // 0.25: 29.5 s gives 118 frames.
    void Seconds(double s) { engine->StepFrames(static_cast<int>(s * 4)); }

    platform::testing::TestEngine engine;
    ArenaReferee* referee = nullptr;
    ArenaEvent* script = nullptr;
    ArenaNetwork* me = nullptr;
    ArenaNetwork* npc = nullptr;
};

// The ids come back in pool order, so comparing with a list checks the order of collection as well
// as the content.
std::vector<int> PoolIds(const ArenaNetwork* who) {
    std::vector<int> ids;
    for (const PassiveRecord& p : who->actionActorScript->passivePool)
        ids.push_back(p.passiveDataInfo.id);
    return ids;
}

TEST(Passives, CollectedOnceEachFromPSkillOrTheNPCListAndAgainAtRevive) {
    PassiveBattle b;
    auto& client = platform::net::MultiplayerClient::Get();
    // The second 4 tests the skipping of repeats, and the 9 stands behind the 0 to show that a
    // player's list ends there.
    ASSERT_TRUE(client.SetLocalPlayerProperties(platform::Json{{"PSkill", platform::Json::array({4, 8, 4, 0, 9})}}));
    b.engine->Step();
    auto* npcNet = static_cast<ArenaNPCNetwork*>(b.npc);
    // Here the 0 stands before the last 4, so a walk that stopped at 0, as the player's does,
    // would lose that 4 and fail the comparison below.
    npcNet->PSkill = {9, 404, 8, 9, 0, 4};
    for (ArenaNetwork* who : {b.me, b.npc}) {
        // AddPassiveRecords is checked from an empty pool, so the ids compared below come from
        // this one call.
        who->actionActorScript->passivePool.clear();
        who->actionActorScript->AddPassiveRecords();
    }
    EXPECT_EQ(PoolIds(b.me), (std::vector<int>{4, 8})) << "the repeat skipped, the walk ends at 0";
    EXPECT_EQ(PoolIds(b.npc), (std::vector<int>{9, 8, 4})) << "the whole list; 404 has no row";

    // A revive starts every record over; a living fighter's pool is left alone.
    b.Start();
    // Both records are marked with progress that a fresh record would not have, which tells a
    // rebuilt pool from one left alone even though the ids are the same.
    b.me->actionActorScript->passivePool[1].Count = 3;
    b.npc->actionActorScript->passivePool[0].Extend = 20;
    // Arena_Revive rebuilds the pool of a fighter that is Down and returns earlier for any other
    // state. The computer-controlled fighter is not put Down and therefore keeps its 20.
    b.me->actionActorScript->CurrentActionState(ActionActor::Down);
    b.referee->Arena_Revive(b.me->Object().Name(), b.me);
    b.referee->Arena_Revive("NPC7", b.npc);
    EXPECT_EQ(PoolIds(b.me), (std::vector<int>{4, 8}));
    EXPECT_EQ(b.me->actionActorScript->passivePool[1].Count, 0);
    EXPECT_EQ(b.npc->actionActorScript->passivePool[0].Extend, 20);
}

// The stacks are compared after play returns; checks on the way belong inside play. The braces in
// the table initialize this struct as an aggregate, which keeps the array behind passives alive as
// long as the table. With a constructor that array would be gone after the initialization.
struct PassiveCase {
    const char* name;
    std::initializer_list<int> passives;
    std::function<void(PassiveBattle&)> play;
    int stack70, stack71;
};

TEST(Passives, EachKindTriggersByItsRule) {
    const PassiveCase cases[] = {
        {"a timer fires at 30, 40 and 50 s of match time and then stops", {1},
         [](PassiveBattle& b) {
             // After 118 frames the match time has not reached 30. The further second passes the
             // mark with a frame to spare, so the check does not depend on whether the clock or
             // the passives update first.
             b.Seconds(29.5);
             EXPECT_EQ(b.Stack(b.me, 70), 0);
             b.Seconds(1);
             EXPECT_EQ(b.Stack(b.me, 70), 1);
             // The first trigger set the countdown to 10 s, which runs out 40 frames later and
             // raises Count from 1 to 2.
             b.Seconds(10);
             EXPECT_EQ(b.Stack(b.me, 70), 2);
             // The trigger at 50 s raises Count to 3, above the 2 repeats of parameter2, and the
             // remaining 30 s add nothing.
             b.Seconds(40);
         },
         3, 0},
        {"a negative first time is skipped but counted: 10 and 20 s after the first frame", {2},
         [](PassiveBattle& b) {
             // The first frame only sets Count to 1 and the countdown to 10 s, so the first
             // trigger falls in frame 41. These 38 frames end before it and the next 4 include it.
             b.Seconds(9.5);
             EXPECT_EQ(b.Stack(b.me, 70), 0);
             b.Seconds(1);
             EXPECT_EQ(b.Stack(b.me, 70), 1);
             b.Seconds(40);
         },
         2, 0},
        {"a timer at 0 without repeats fires once, in the first frame", {3},
         [](PassiveBattle& b) {
             // Match time is at least 0 in the first frame, so the timer fires at once. With
             // parameter2 at 0, a Count of 1 is already past the repeats, and the 5 s that follow
             // stay silent.
             b.Seconds(0.25);
             EXPECT_EQ(b.Stack(b.me, 70), 1);
             b.Seconds(5);
         },
         1, 0},
        {"an HP band holds its buff at the truncated bound and drops it above", {4},
         [](PassiveBattle& b) {
             b.me->SetStatus("MaxHP", 1234);
             b.me->SetStatus("HP", 370);  // 300 × 1234 / 1000 = 370
             // Four frames in the band would stack the buff to 4 if it were added without asking
             // first whether the fighter has it.
             b.Seconds(1);
             EXPECT_EQ(b.Stack(b.me, 71), 1) << "held, not stacked";
             // One point above the bound is enough, and a single frame suffices because this mode
             // removes the buff in the first evaluation outside the band.
             b.me->SetStatus("HP", 371);
             b.Seconds(0.25);
         },
         0, 0},
        {"a one-shot band fires once however long the fighter stays in it", {5},
         [](PassiveBattle& b) {
             b.me->SetStatus("HP", 200);
             b.Seconds(1);
             // Leaving the band does not arm the passive again: once Count is 1 the rule stops
             // before it looks at HP, so the return to 200 adds nothing.
             b.me->SetStatus("HP", 900);
             b.Seconds(1);
             b.me->SetStatus("HP", 200);
             b.Seconds(1);
         },
         1, 0},
        {"mode 2 adds its buffs again in every frame in the band", {6},
         [](PassiveBattle& b) {
             // 300 of 1000 is exactly the upper bound, which belongs to the band. 1.25 s are five
             // frames and give five triggers.
             b.me->SetStatus("HP", 300);
             b.Seconds(1.25);
             // Outside the band mode 2 stops adding but removes nothing, so the stack of 5
             // remains.
             b.me->SetStatus("HP", 301);
             b.Seconds(1);
         },
         5, 0},
        {"an SP band reads SP against MaxSP", {7},
         [](PassiveBattle& b) {
             // The lower bound is 500 × 1000 / 1000 = 500, so 499 is just outside and 500 just
             // inside.
             b.me->SetStatus("SP", 499);
             b.Seconds(0.5);
             EXPECT_EQ(b.Stack(b.me, 71), 0);
             b.me->SetStatus("SP", 500);
             b.Seconds(0.5);
         },
         0, 1},
        {"1600 hurt by 500 at most three times: three frames, then never", {8},
         [](PassiveBattle& b) {
             // Extend is set directly in place of real damage. Two frames spend 500 each, 1600 to
             // 1100 to 600, and the third leaves 100.
             b.me->actionActorScript->passivePool[0].Extend = 1600;
             b.Seconds(0.5);
             EXPECT_EQ(b.Stack(b.me, 70), 2) << "one trigger a frame";
             b.Seconds(0.25);
             // The 1100 now gathered would pay for two more triggers, but Count has reached the
             // limit of 3, so the record stays silent.
             b.me->actionActorScript->passivePool[0].Extend += 1000;
             b.Seconds(2);
         },
         3, 0},
        {"a gain without a limit spends what it gathered, 50 a frame", {9},
         [](PassiveBattle& b) {
             // Two frames take 120 to 70 and then to 20. The remainder is below the price of 50
             // and is kept for later gains.
             b.me->actionActorScript->passivePool[0].Extend = 120;
             b.Seconds(2);
             EXPECT_FLOAT_EQ(b.me->actionActorScript->passivePool[0].Extend, 20);
         },
         2, 0},
        {"NONE and unknown kinds never fire", {10, 12},
         [](PassiveBattle& b) {
             // HP 0 would satisfy a band that starts at 0, so a kind wrongly handled as an HP band
             // would show up in the stack.
             b.me->SetStatus("HP", 0);
             b.Seconds(2);
         },
         0, 0},
        {"nothing runs outside GameStart", {3, 8},
         [](PassiveBattle& b) {
             b.referee->GameState = ArenaGameState::EventBossCamera;
             // The 500 pays for exactly one trigger and the timer is due at 0 s, so both passives
             // are ready while the state holds them back. One frame of GameStart then releases
             // both, which makes the stack 2.
             b.me->actionActorScript->passivePool[1].Extend = 500;
             b.Seconds(2);
             EXPECT_EQ(b.Stack(b.me, 70), 0);
             b.referee->GameState = ArenaGameState::GameStart;
             b.Seconds(0.25);
         },
         2, 0},
    };
    for (const PassiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own battle, so stacks, status values and record progress do not carry
        // over from the case before.
        PassiveBattle b;
        b.Hold(b.me, c.passives);
        b.Start();
        c.play(b);
        EXPECT_EQ(b.Stack(b.me, 70), c.stack70);
        EXPECT_EQ(b.Stack(b.me, 71), c.stack71);
    }
}

TEST(Passives, EveryRegisteredFighterIsEvaluatedWithItsOwnRecords) {
    PassiveBattle b;
    b.Hold(b.me, {4});
    // Both fighters hold passive 4, but only the computer-controlled one drops into its band, so a
    // mix-up of the fighters' status values would put buff 71 on the wrong one.
    b.Hold(b.npc, {4, 3});
    b.Start();
    b.npc->SetStatus("HP", 100);
    b.Seconds(1);
    EXPECT_EQ(b.Stack(b.me, 71), 0);
    EXPECT_EQ(b.Stack(b.npc, 71), 1);
    // Four frames have passed and the stack is still 1: the timer's Count lives in this fighter's
    // record and is kept from frame to frame.
    EXPECT_EQ(b.Stack(b.npc, 70), 1);
}

// Three clients in one room, each with the battle object and every member's fighter; client 1's player
// is a singer. Each member holds the combo passive 21 (3 hits, buff 60), the gauge passive 22 ("Gamma"
// 50–200, buff 61) and the HP band 23 (0–300 ‰ held, buff 62).
TEST(Passives, OwnerOnlyKindsTravelByTheirCallsAndTheOthersComeOutAlike) {
    platform::testing::MultiplayerRig rig(3);
    ASSERT_TRUE(rig.GatherInRoom("Battle"));
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(
                platform::Json{{"PSkill", platform::Json::array({21, 22, 23, 0})}}));
        });
    // Each client collects the passives of all three members further down, so it must first see
    // everybody's "PSkill", not just its own.
    ASSERT_TRUE(rig.StepUntil([&] {
        for (int i = 0; i < 3; ++i) {
            const auto* room = rig.Client(i).CurrentRoom();
            if (!room || room->PlayerCount() != 3) return false;
            for (const auto& p : room->Players())
                if (std::vector<int> ids; !p->TryGetProperty("PSkill", ids)) return false;
        }
        return true;
    }));
    std::vector<std::string> users;
    for (int m = 0; m < 3; ++m)
        users.push_back("User" + std::to_string(rig.Client(m).LocalPlayer().ActorNumber()));
    // The first index is the client and the second the member: fighters[i][m] is client i's copy
    // of member m's fighter. combos[i] counts the hits of client i alone.
    std::vector<ArenaReferee*> referees(3);
    std::vector<ComboManager*> combos(3);
    std::vector<std::vector<ArenaNetwork*>> fighters(3);
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([
                {"id": 60, "type": 2, "duration": 999, "maxStackCount": 5},
                {"id": 61, "type": 2, "duration": 999, "maxStackCount": 5},
                {"id": 62, "type": 3, "duration": 999, "maxStackCount": 5}])"));
            ASSERT_TRUE(PassiveData::GetInstance().SetPassiveInfo(R"([
                {"id": 21, "type": 4, "parameter1": 3, "triggerBuff": [60]},
                {"id": 22, "type": 7, "parameter1": 50, "parameter2": 200, "triggerBuff": [61]},
                {"id": 23, "type": 2, "parameter1": 0, "parameter2": 300, "parameter3": 0, "triggerBuff": [62]}])"));
            platform::SceneObject* battle = platform::CreateObject("Arena");
            auto* view = battle->AddComponent<platform::net::SyncedView>();
            // The battle object carries the same view ID on all three clients, which lets a call
            // sent from one of them reach its counterpart on the others.
            view->SetViewID(ArenaMain::kSceneViewID);
            referees[i] = battle->AddComponent<ArenaReferee>();
            battle->AddComponent<ArenaMain>();
            combos[i] = platform::CreateObject("Combo")->AddComponent<ComboManager>();
            for (int m = 0; m < 3; ++m) {
                platform::SceneObject* o = platform::CreateObject(users[m]);
                auto* actor = o->AddComponent<ActionActor>();
                auto* fighterView = o->AddComponent<platform::net::SyncedView>();
                fighterView->SetViewID(rig.Client(m).LocalPlayer().ActorNumber() * platform::net::kViewIdsPerActor + 1);
                auto* net = o->AddComponent<ArenaPlayerNetwork>();
                net->actionActorScript = actor->HandleOf<ActionActor>();
                // "Gamma" 100 is inside the gauge band of 50–200 and HP 1000 is outside the HP
                // band, so at the start buff 61 is the only one whose condition can hold.
                net->actorStatus = {{"HP", 1000}, {"MaxHP", 1000}, {"Gamma", 100}};
                referees[i]->RegisterActor(users[m], net);
                fighters[i].push_back(net);
            }
        });
    rig.StepFrames(2);
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            for (int m = 0; m < 3; ++m) {
                ActionActor& fighter = *fighters[i][m]->actionActorScript;
                // Each client controls its own member's fighter and nobody else's, which makes it
                // the one that decides the combo and gauge kinds for that fighter.
                fighter.isControllable = m == i;
                fighter.myClass = m == 1 ? 4 : 1;
                fighter.passivePool.clear();
                fighter.AddPassiveRecords();
                EXPECT_EQ(fighter.passivePool.size(), 3u) << "client " << i << ", member " << m;
            }
            // The state changes last, after flags, class and pool are set, so the first evaluation
            // already sees the final values.
            referees[i]->GameState = ArenaGameState::GameStart;
        });
    auto holds = [&](int client, int member, int buff) {
        return fighters[client][member]->actionActorScript->HasBuff(buff);
    };
    // The owner's call needs frames to arrive, so this steps until the three clients agree. It
    // accepts the first frame of agreement; waiting for false therefore means something only after
    // true has been seen.
    auto everywhere = [&](int member, int buff, bool held) {
        return rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (holds(i, member, buff) != held) return false;
            return true;
        });
    };

    // The singer's gauge is in its band from the start: only its own client decides, every client holds.
    EXPECT_TRUE(everywhere(1, 61, true));
    // These fighters hold passive 22 and have "Gamma" in the band too; their class is what keeps
    // the buff away.
    for (int i = 0; i < 3; ++i)
        for (int m : {0, 2})
            EXPECT_FALSE(holds(i, m, 61)) << "no singer, no gauge passive: client " << i << ", member " << m;

    // Client 2's third hit: its fighter gains the combo buff everywhere, once, and loses it when the
    // combo lapses.
    rig.With(2, [&] {
        // Three hits reach parameter1 exactly, and the combo passive adds its buff from that
        // number on. The hits are made on client 2 alone, so the others can learn of them only
        // through the call.
        for (int hit = 0; hit < 3; ++hit)
            combos[2]->Hit(10);
    });
    EXPECT_TRUE(everywhere(2, 60, true));
    // The condition still holds during these frames. If the buff were sent again in each of them,
    // its stack would climb toward the maximum of 5.
    rig.StepFrames(10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fighters[i][2]->actionActorScript->buffPool.size(), 1u) << "client " << i;
        EXPECT_EQ(fighters[i][2]->actionActorScript->buffPool[0].Stack, 1) << "sent only while missing";
        EXPECT_FALSE(holds(i, 0, 60));
        EXPECT_FALSE(holds(i, 1, 60));
    }
    EXPECT_TRUE(everywhere(2, 60, false));

    // The gauge leaves its band on the singer's client: only that client drops the buff.
    rig.With(1, [&] { fighters[1][1]->SetStatus("Gamma", 10); });
    // The other clients' copies still say 100, but they do not evaluate the gauge of a fighter
    // they do not control. With no removal sent, the buff stays there for the rest of its 999 s.
    rig.StepFrames(10);
    EXPECT_FALSE(holds(1, 1, 61));
    EXPECT_TRUE(holds(0, 1, 61));
    EXPECT_TRUE(holds(2, 1, 61));

    // The HP band is decided by every client from its own copy: the same everywhere.
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { referees[i]->Arena_ChangeHP(users[0], -700); });
    // The change is applied on each client directly: 1000 - 700 = 300, exactly the upper bound, so
    // the buff is held. The later heal of 1 gives 301 and drops it.
    rig.StepFrames(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(holds(i, 0, 62)) << "client " << i;
        EXPECT_FALSE(holds(i, 2, 62)) << "client " << i;
    }
    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] { referees[i]->Arena_ChangeHP(users[0], 1); });
    rig.StepFrames(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(holds(i, 0, 62)) << "healed above 300 of 1000: client " << i;
}

}  // namespace
