/*
 * Exercises computer-controlled fighters from choosing a target to pressing a skill, with an
 * offline room standing in for a real match. Tests write the public fields of the fighter, its AI
 * and the referee directly, then either call one step such as ThinkStrategy and read aiStrategy,
 * or let frames pass and measure stepped game time. Thinking fills aiStrategy with slot, target,
 * position and cast range, and CastSkillStrategy works from those fields, so cast tests can fill
 * them by hand. The skill, AI and buff tables are reached through GetInstance and are loaded
 * before the code that reads them runs.
 */
#include "game/fighters/ai/ActionAI.h"

#include <gtest/gtest.h>

#include <set>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/Radio.h"
#include "game/data/tables/BuffData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/testing/FighterFixture.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using platform::Vector3;
using Slot = AIData::SkillSlot;

// Skill steps: a three-step chain, a single step cast from 1 to 3, a song, a loop and a chain into a
// missing step.
constexpr const char* kSteps = R"([
    {"id": 100, "nextSkillID": 101, "animationName": "Slash_1", "distance": {"x": 0, "y": 6}},
    {"id": 101, "nextSkillID": 102, "animationName": "Slash_2", "nextLearnLevel": 2},
    {"id": 102, "animationName": "Slash_1"},
    {"id": 200, "animationName": "Slash_1", "distance": {"x": 1, "y": 3}},
    {"id": 300, "animationName": "Sing", "isSong": true, "power": 1},
    {"id": 400, "nextSkillID": 401}, {"id": 401, "nextSkillID": 400},
    {"id": 500, "nextSkillID": 999}])";

// Every test starts with an arena object, a joined offline room and the skill steps above. The AI
// and buff tables are left to the tests that need particular rows.
class AITest : public ::testing::Test {
protected:
    // Uses EXPECT instead of ASSERT because a fatal gtest assertion returns from its function,
    // which a constructor does not allow. A failed setup step is therefore reported and the test
    // still runs.
    AITest() : packs(FighterFixture::Packs()) {
        EXPECT_EQ(packs.error, "");
        auto* battle = platform::CreateObject("Arena");
        battle->AddComponent<ArenaMain>();
        referee = battle->AddComponent<ArenaReferee>();
        battle->AddComponent<Radio>();
        EXPECT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps));
        auto& client = platform::net::MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        EXPECT_TRUE(client.CreateRoom("AI", {}));
        packs.Frames(2);
        EXPECT_TRUE(client.IsRoomHost());
        // Tests search the log for particular warnings, so whatever the setup wrote must not be
        // there to match.
        packs.run.Log().Clear();
    }

    // A fighter of `team` at `at` with its status table; computer-controlled unless `npc` is false.
    ActionActor* Fighter(const std::string& name, int team, Vector3 at, bool npc = true, int hp = 100,
                         int maxHP = 100) {
        platform::SceneObject* o = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        o->SetName(name);
        o->GetTransform().SetLocalPosition(at);
        // The network component must agree with isNPC below, because Net() uses that flag to
        // decide which of the two types to look up.
        ArenaNetwork* net = npc ? static_cast<ArenaNetwork*>(o->AddComponent<ArenaNPCNetwork>())
                                : static_cast<ArenaNetwork*>(o->AddComponent<ArenaPlayerNetwork>());
        // Percentages in the pickers come from HP and MaxHP. Tests that press skills repeatedly
        // set MaxSP to 0 afterwards so that the 100 SP given here play no part.
        net->actorStatus = {{"HP", hp}, {"MaxHP", maxHP}, {"SP", 100}, {"MaxSP", 100}};
        auto* f = o->GetComponent<ActionActor>();
        f->isNPC = npc;
        f->myTeam = team;
        // The frame passes with team, status and control flag already in place.
        packs.Frames(1);
        return f;
    }
    // Init selects the row of the AI table by its id; a test can call Init again with another id
    // to switch the same component over.
    ActionAI* AI(ActionActor* f, int aiID = 1) {
        auto* ai = f->Object().AddComponent<ActionAI>();
        ai->Init(aiID);
        packs.Frames(1);
        return ai;
    }
    // Looks up the concrete component type, so a fighter whose isNPC is changed after Fighter()
    // made it would no longer find its component.
    static ArenaNetwork* Net(ActionActor* f) {
        return f->isNPC ? static_cast<ArenaNetwork*>(f->GetComponent<ArenaNPCNetwork>())
                        : static_cast<ArenaNetwork*>(f->GetComponent<ArenaPlayerNetwork>());
    }
    // Steps a hand-made task once a frame until it ends; the frames it took.
    int Run(platform::Task task, int maxFrames = 2000) {
        int frames = 0;
        // The task is stepped before the frame advances, so one that finishes in its first step
        // counts 0 frames. A result equal to maxFrames means the limit was reached, not that the
        // task necessarily ended.
        while (task.Step() && frames < maxFrames) {
            packs.Frames(1);
            ++frames;
        }
        return frames;
    }
    // Game time moves only with the stepped frames, so measured durations do not depend on how
    // fast the test machine is.
    double Now() { return packs.run->GetTime().GameTime(); }

    FighterPacks packs;
    ArenaReferee* referee = nullptr;
};

// Two standing enemies differ in distance, health, tallies and class, so that each picker has one
// clear answer. Self has 1 % HP and would win the lowest-HP choice if it were counted.
TEST_F(AITest, PickersChooseByDistanceHpTalliesAndClass) {
    ActionActor* self = Fighter("NPC1", 1, {0, 0, 0}, true, 1, 100);
    ActionActor* far = Fighter("User2", 2, {3.9f, 0, 0}, false, 80, 100);
    ActionActor* near = Fighter("User3", 2, {3.2f, 0, 0}, false, 50, 100);
    ActionActor* down = Fighter("User4", 2, {0, 0, 1}, false, 1, 100);
    // This enemy is both the closest at distance 1 and the weakest at 1 %, so any picker that
    // failed to leave out downed fighters would return it.
    down->CurrentActionState(ActionActor::Down);
    ActionActor* allyPlayer = Fighter("User5", 1, {20, 0, 0}, false, 10, 100);
    ActionActor* allyNpc = Fighter("NPC6", 1, {2, 0, 0}, true, 5, 0);
    ActionAI* ai = AI(self);
    // Class 4 is what both singer pickers look for; the ally side has none until allyNpc gets it
    // further down.
    far->myClass = 4;
    // Damage is tallied as negative numbers, so the most damage is the lowest value: -500 beats
    // -120. Healing is tallied as positive numbers.
    referee->totalDamage = {{"User2", -500}, {"User3", -120}};
    referee->totalHeal = {{"User2", 300}};

    ai->aiStrategy.aiSkill.team = AIData::AIDataSkillTeam::Enemy;
    // The list follows the order in which the fighters were spawned, which also decides ties in
    // the pickers.
    EXPECT_EQ(ai->GetAllActorInCondition(), (std::vector<ActionActor*>{far, near}));
    // 3.9 and 3.2 are less than a unit apart: equally near, so the first stays.
    EXPECT_EQ(ai->GetNearestTarget(), far);
    far->GetTransform().SetLocalPosition({4.3f, 0, 0});
    // With far at 4.3 and near at 3.2 the gap is 1.1, and the closer one now wins although it
    // comes later in the list.
    EXPECT_EQ(ai->GetNearestTarget(), near);
    EXPECT_EQ(ai->GetTargetStageSetting(), near);
    // HP is compared as a share of the maximum: 80 % for far against 50 % for near.
    EXPECT_EQ(ai->GetTargetHighHp(), far);
    EXPECT_EQ(ai->GetTargetLowHp(), near);
    EXPECT_EQ(ai->GetTargetDamageMost(), far);
    EXPECT_EQ(ai->GetTargetHealMost(), far);
    EXPECT_EQ(ai->GetTargetSinger(), far);
    referee->totalDamage.clear();
    EXPECT_EQ(ai->GetTargetDamageMost(), far) << "all at 0: any, here the first";

    // Own side: never the fighter itself; a maximum HP of 0 counts as 0 %.
    ai->aiStrategy.aiSkill.team = AIData::AIDataSkillTeam::Ally;
    EXPECT_EQ(ai->GetAllActorInCondition(), (std::vector<ActionActor*>{allyPlayer, allyNpc}));
    // allyNpc has 5 HP of a maximum of 0 and is taken as 0 %, below the 10 % of allyPlayer.
    EXPECT_EQ(ai->GetTargetLowHp(), allyNpc);
    EXPECT_EQ(ai->GetTargetSinger(), nullptr);
    // A player's fighter 20 away before a computer-controlled one 2 away, whatever the skill aims at.
    ai->aiStrategy.aiSkill.team = AIData::AIDataSkillTeam::Enemy;
    // The skill is set to aim at enemies here, which shows that the ally pickers go by the
    // fighter's own team and not by aiSkill.team.
    EXPECT_EQ(ai->GetNearestAllyTarget(), allyPlayer);
    EXPECT_EQ(ai->GetAllySinger(), nullptr);
    allyNpc->myClass = 4;
    EXPECT_EQ(ai->GetAllySinger(), allyNpc);
    allyPlayer->CurrentActionState(ActionActor::Down);
    // With the player's fighter down, the choice falls back to the computer-controlled ally.
    EXPECT_EQ(ai->GetNearestAllyTarget(), allyNpc);

    packs.run->Scenes().Destroy(&near->Object());
    // The frame lets the destruction take effect before the list is read again; near must then be
    // gone from it without leaving a null entry.
    packs.Frames(1);
    EXPECT_EQ(ai->GetAllActorInCondition(), (std::vector<ActionActor*>{far}));
}

// Counts the steps reachable from the skill in a slot, including the first one, and checks what
// slots outside the valid range give.
TEST_F(AITest, ComboChainsAreCountedToTheirEnd) {
    ActionActor* f = Fighter("NPC1", 1, {});
    ActionAI* ai = AI(f);
    // 100 leads to 101 and 102, so it counts 3, while starting at the last step counts 1. 400 and
    // 401 point at each other and count 2, so the walk must stop on a repeat. 500 leads to an
    // absent step and counts only itself; 999 is absent and counts 0.
    struct Case {
        int skillID, steps;
    } cases[] = {{200, 1}, {100, 3}, {102, 1}, {400, 2}, {500, 1}, {999, 0}};
    for (const Case& c : cases) {
        f->SkillID_E = c.skillID;
        EXPECT_EQ(ai->GetSkillComboCount(Slot::E), c.steps) << c.skillID;
    }
    f->SkillID_R = 300;
    EXPECT_TRUE(ai->IsSong(Slot::R));
    // E still holds 999 from the last case, so a slot whose step does not exist is no song either.
    EXPECT_FALSE(ai->IsSong(Slot::E));
    EXPECT_EQ(ai->GetSkillInfoID(static_cast<Slot>(7)), -1);
    ASSERT_NE(ai->GetSkillDataInfo(static_cast<Slot>(-1)), nullptr) << "no slot: the empty step";
    EXPECT_EQ(ai->GetSkillDataInfo(static_cast<Slot>(-1))->id, -1);
    // An empty slot carries the empty step and its cast band.
    f->SkillID_W = -1;
    ASSERT_NE(ai->GetSkillDataInfo(Slot::W), nullptr);
    // The empty step is a real object with a default range, so callers can read a cast distance
    // without a null check.
    EXPECT_EQ(ai->GetSkillDataInfo(Slot::W)->maxDistance(), 6);
}

// Row 1 aims at enemies and keeps its target, row 2 aims at the own side, and row 3 leaves out
// move and target so that both read as 0.
TEST_F(AITest, ThinkKeepsAnAimedTargetAndAimsOwnSideSkillsAtAllies) {
    ASSERT_TRUE(AIData::GetInstance().Setup(R"([
        {"id": 1, "content": [{"hp": 100, "move": 1, "aim": true, "apmMin": 20, "apmMax": 20,
                               "skills": [{"id": 3, "target": 5, "team": 1}]}]},
        {"id": 2, "content": [{"hp": 100, "move": 3, "apmMin": 20, "apmMax": 20,
                               "skills": [{"id": 3, "target": 4, "team": 0}]}]},
        {"id": 3, "content": [{"hp": 100, "apmMin": 20, "apmMax": 20, "skills": [{"id": 1, "team": 1}]}]}])"));
    ActionActor* self = Fighter("NPC1", 1, {}, true, 1, 100);
    ActionActor* near = Fighter("User2", 2, {2, 0, 0}, false);
    ActionActor* far = Fighter("User3", 2, {0, 0, 8}, false);
    ActionActor* weak = Fighter("NPC4", 1, {-5, 0, 0}, true, 10, 100);
    ActionAI* ai = AI(self, 1);
    // The skill id 3 in rows 1 and 2 is slot R. Step 200 gives the range of 1 to 3 expected below.
    self->SkillID_R = 200;

    // far stands 8 away and near only 2, so a fresh choice would take near. Keeping far can only
    // come from the aim flag.
    ai->aiStrategy.target = far->HandleOf<ActionActor>();
    ai->ThinkStrategy();
    EXPECT_EQ(ai->aiStrategy.target.Get(), far) << "aim keeps a living target";
    EXPECT_EQ(ai->aiStrategy.targetPosition, (Vector3{0, 0, 8}));
    EXPECT_EQ(ai->aiStrategy.moveRoutine, &ActionAI::MoveStrategyClose);
    EXPECT_EQ(ai->aiStrategy.castRangeMin, 1);
    EXPECT_EQ(ai->aiStrategy.castRangeMax, 3);
    Net(far)->SetStatus("HP", 0);
    // Clearing the target of a dead fighter is a step of its own; the next think then finds no
    // target to keep and chooses anew.
    ai->aiStrategy.CheckTargetDie();
    EXPECT_FALSE(ai->aiStrategy.target);
    ai->ThinkStrategy();
    EXPECT_EQ(ai->aiStrategy.target.Get(), near);

    ai->Init(2);
    ai->ThinkStrategy();
    // Self is at 1 % and weak at 10 %, so the result also proves that self is left out.
    EXPECT_EQ(ai->aiStrategy.targetAlly.Get(), weak) << "the lowest hp% of the own side, never itself";
    EXPECT_EQ(ai->aiStrategy.target.Get(), near) << "the enemy target stays";
    // The position to act on now comes from the ally, although the enemy handle is still set.
    // Movement and casting read the position, so the two must not be mixed up.
    EXPECT_EQ(ai->aiStrategy.targetPosition, (Vector3{-5, 0, 0}));
    EXPECT_EQ(ai->aiStrategy.moveRoutine, &ActionAI::MoveStrategyFollow);

    // Values the table does not name: a warning each, Standby and the nearest.
    packs.run.Log().Clear();
    ai->Init(3);
    ai->ThinkStrategy();
    EXPECT_TRUE(packs.run.Log().AnyContains("not found setting aiCondition.move(0"));
    EXPECT_TRUE(packs.run.Log().AnyContains("not found skill.target(0"));
    EXPECT_EQ(ai->aiStrategy.moveRoutine, &ActionAI::MoveStrategyStandby);
    // Both fallbacks are stored in the strategy like regular choices, so later steps need no
    // special case for an incomplete row.
    EXPECT_EQ(ai->aiStrategy.targetSelectFunc, &ActionAI::GetNearestTarget);
}

// The cycle's first wait is 3 s of stepped time: it ends when the cycle looks at the target again.
TEST_F(AITest, TheCycleStepsOnlyInTheMatchAndItsStatesAndAStunPausesItsWait) {
    // Equal apmMin and apmMax leave no spread in the wait, which makes the time between two looks
    // at the target predictable.
    ASSERT_TRUE(AIData::GetInstance().Setup(R"([{"id": 1, "content": [{"hp": 100, "move": 4,
        "apmMin": 20, "apmMax": 20, "skills": [{"id": 0, "target": 5, "team": 1}]}]}])"));
    ActionActor* self = Fighter("NPC1", 1, {});
    ActionActor* enemy = Fighter("User2", 2, {0, 0, 4}, false);
    ActionAI* ai = AI(self);
    // The AI gets a full second of frames while the match has not started; an unset moveRoutine
    // shows that not even the first think ran.
    packs.Seconds(1);
    EXPECT_EQ(ai->aiStrategy.moveRoutine, nullptr) << "no think before GameStart";

    // Measures one wait from outside. The first frame aims at the enemy, the enemy then steps
    // aside by 1, and the wait is over when targetPosition shows the new place.
    auto timeOfReAim = [&](bool stun) {
        referee->GameState = ArenaGameState::GameStart;
        packs.Frames(1);
        EXPECT_EQ(ai->aiStrategy.targetPosition, enemy->GetTransform().LocalPosition());
        double started = Now();
        Vector3 moved = enemy->GetTransform().LocalPosition() + Vector3{1, 0, 0};
        enemy->GetTransform().SetLocalPosition(moved);
        if (stun) {
            packs.Seconds(1);
            // The stun begins 1 s into the wait and lasts 2 s, so after another 1.9 s the fighter
            // must still be stunned and the target not looked at again.
            self->SetStun(2);
            packs.Seconds(1.9);
            EXPECT_EQ(self->CurrentActionState(), ActionActor::Stun);
            EXPECT_NE(ai->aiStrategy.targetPosition, moved);
        }
        EXPECT_TRUE(packs.run.StepUntil([&] { return ai->aiStrategy.targetPosition == moved; }));
        double took = Now() - started;
        // Reset: a fresh cycle on the next GameStart.
        referee->GameState = ArenaGameState::Ready;
        ai->aiRoutine = ai->StartAIRoutine2();
        return took;
    };
    EXPECT_NEAR(timeOfReAim(false), 3.0, 0.05);
    // 1 s of waiting, 2 s of stun and the remaining 2 s of the wait add up to 5 s. A wait that ran
    // on during the stun would have ended at 3 s.
    EXPECT_NEAR(timeOfReAim(true), 5.0, 0.05);
}

// Covers the two calls by which the AI walks and stops a fighter, including the states in which
// they must leave it alone.
TEST_F(AITest, NpcMoveWalksOnlyFromIdleOrMovingAtABoundedSpeed) {
    ActionActor* f = Fighter("NPC1", 1, {});
    f->moveSpeed = 6;
    // -1 means the fighter's own speed of 6, and 100 is cut down to it. 3 is below the limit and
    // used as it is, and 0 stands still.
    struct Case {
        int speed;
        float perSecond;
    } cases[] = {{-1, 6}, {100, 6}, {3, 3}, {0, 0}};
    for (const Case& c : cases) {
        f->GetTransform().SetLocalPosition({});
        f->CurrentActionState(ActionActor::Idle);
        f->NpcMove({1, 0, 0}, c.speed);
        float dt = packs.run->GetTime().DeltaTime();
        // One call moves the fighter by a single frame's share of the speed, so the caller has to
        // repeat it each frame.
        EXPECT_NEAR(f->GetTransform().LocalPosition().x, c.perSecond * dt, 1e-4) << c.speed;
        // This holds for speed 0 too: the fighter counts as moving and plays the run animation
        // without changing place.
        EXPECT_EQ(f->CurrentActionState(), ActionActor::Moving);
        EXPECT_EQ(f->AC->GetLastAnimationName(), "Run");
    }
    // In these states the call must change neither place nor state, otherwise walking would cut
    // off an attack, a hit reaction or a song.
    for (int32_t state : {ActionActor::PreAttack, ActionActor::Wound, ActionActor::Singing}) {
        f->CurrentActionState(state);
        f->GetTransform().SetLocalPosition({});
        f->NpcMove({1, 0, 0}, -1);
        EXPECT_EQ(f->GetTransform().LocalPosition(), Vector3{}) << state;
        EXPECT_EQ(f->CurrentActionState(), state);
    }
    f->CurrentActionState(ActionActor::Moving);
    f->NpcIdle();
    EXPECT_EQ(f->CurrentActionState(), ActionActor::Idle);
    // NpcIdle ends only movement. If it also reset Wound, an AI that stops walking would free the
    // fighter from its hit reaction early.
    f->CurrentActionState(ActionActor::Wound);
    f->NpcIdle();
    EXPECT_EQ(f->CurrentActionState(), ActionActor::Wound);
}

// The window is open at both ends: with a range of 0 to 6, a target at exactly 6 and one at
// exactly 0 are both refused.
TEST_F(AITest, ACastOutsideItsWindowPressesNothing) {
    ActionActor* f = Fighter("NPC1", 1, {});
    ActionAI* ai = AI(f);
    f->SkillID_Q = 200;
    ai->aiStrategy.aiSkill.id = Slot::Q;
    ai->aiStrategy.castRangeMin = 0;
    ai->aiStrategy.castRangeMax = 6;
    for (Vector3 at : {Vector3{0, 0, 6}, Vector3{0, 0, 0}}) {
        // Starting from Moving shows that a refused cast still stops the walk, as the state must
        // be Idle afterwards.
        f->CurrentActionState(ActionActor::Moving);
        ai->aiStrategy.targetPosition = at;
        EXPECT_EQ(Run(ai->CastSkillStrategy()), 0);
        EXPECT_EQ(f->CurrentActionState(), ActionActor::Idle);
        // A cooldown of 0 is the sign that no press got through.
        EXPECT_EQ(f->CD_Q, 0);
    }
    packs.run.Log().Clear();
    ai->NpcUseSkill(static_cast<Slot>(5));
    EXPECT_TRUE(packs.run.Log().AnyContains("no skill ? (5"));
}

// The table lists W and E only. A slot counts as usable by the fighter's own state, such as
// holding a skill and not cooling down.
TEST_F(AITest, ThinkChoosesAmongUsableSlotsElseTheFirstListed) {
    ASSERT_TRUE(AIData::GetInstance().Setup(R"([{"id": 1, "content": [{"hp": 100, "move": 4, "apmMin": 20,
        "apmMax": 20, "skills": [{"id": 1, "target": 5, "team": 1}, {"id": 2, "target": 5, "team": 1}]}]}])"));
    ActionActor* f = Fighter("NPC1", 1, {});
    ActionAI* ai = AI(f);
    f->SkillID_W = 200;
    f->SkillID_E = 100;
    f->CD_W = 1;
    // Repeated because a single think could land on E by luck even if W were wrongly among the
    // candidates.
    for (int i = 0; i < 8; ++i) {
        ai->ThinkStrategy();
        EXPECT_EQ(ai->aiStrategy.aiSkill.id, Slot::E);
    }
    f->SkillID_T = 102;
    // T appears here although the AI row does not list it: this list describes the fighter, and
    // the row narrows it down later.
    EXPECT_EQ(ai->GetAvailibleSkills(), (std::vector<Slot>{Slot::E, Slot::T}));
    // E now cools down as well. T would be usable but is not listed, so the think falls back to W
    // even though W is cooling down itself.
    f->CD_E = 1;
    ai->ThinkStrategy();
    EXPECT_EQ(ai->aiStrategy.aiSkill.id, Slot::W) << "none usable: the first listed";
    EXPECT_EQ(ai->aiStrategy.castRangeMin, 1);
    EXPECT_EQ(ai->aiStrategy.castRangeMax, 3);
}

// Walks one fighter through accepted and refused presses. The state is set by hand between them,
// because no clip runs here to move it along.
TEST_F(AITest, PressesFollowTheSlotRules) {
    // The type 5 buff with parameter1 of -50 takes half off a cooldown, and the record pushed
    // below gives the fighter that buff.
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([{"id": 9, "type": 5, "parameter1": -50}])"));
    ActionActor* f = Fighter("NPC1", 1, {});
    f->SkillID_Q = 200;
    f->SkillID_W = 200;
    f->SkillID_T = 200;
    // T plays the animation named here and not the one of its skill step, which is why Slash_2 is
    // expected after its press while step 200 names Slash_1.
    f->T = "Slash_2";
    f->CD_Max_Q = 2;
    f->CD_Max_W = 4;
    f->CD_Max_T = 6;
    f->buffPool.push_back(BuffRecord{9, 5, 999, 1});
    Net(f)->SetStatus("MaxSP", 0);  // a computer-controlled fighter without skill points pays nothing

    // Q: its cooldown and that of W, which holds the same skill, both halved; T is left alone.
    ASSERT_TRUE(f->NpcCheckSkillQ());
    f->NpcUseSkillQ();
    EXPECT_EQ(f->CurrentActionState(), ActionActor::PreAttack);
    EXPECT_EQ(f->AC->GetLastAnimationName(), "Slash_1");
    EXPECT_EQ(f->lastInput, "Q");
    ASSERT_NE(f->currentSkill, nullptr);
    EXPECT_EQ(f->currentSkill->id, 200);
    // Each slot starts from half of its own maximum: 2 gives 1 for Q and 4 gives 2 for W.
    EXPECT_FLOAT_EQ(f->CD_Q, 1);
    EXPECT_FLOAT_EQ(f->CD_W, 2);
    EXPECT_FLOAT_EQ(f->CD_T, 0);
    EXPECT_FALSE(f->NpcCheckSkillQ()) << "cooling down";
    // Idle removes the state as a reason for refusal, so only the cooldown of 2 that W took over
    // from Q can stop the press.
    f->CurrentActionState(ActionActor::Idle);
    f->NpcUseSkillW();
    EXPECT_EQ(f->CurrentActionState(), ActionActor::Idle) << "refused: nothing changes";

    // T: the full cooldown, without reduction or sharing.
    f->CD_Q = f->CD_W = 0;
    f->NpcUseSkillT();
    EXPECT_EQ(f->AC->GetLastAnimationName(), "Slash_2");
    EXPECT_FLOAT_EQ(f->CD_T, 6);
    // Q holds the same skill 200 as T and still stays at 0, so sharing works between Q and W but
    // does not start from T.
    EXPECT_FLOAT_EQ(f->CD_Q, 0);
    EXPECT_EQ(f->lastInput, "T");

    // A combo step ignores the cooldown but needs the slot's level.
    f->SkillID_E = 100;
    f->CD_Max_E = 4;
    f->CD_E = 5;
    f->lastInput = "E";
    // The last input E, the current step 100 and PostAttack together make the next press of E a
    // continuation to 101 instead of a new cast.
    f->currentSkill = SkillComponentData::GetInstance().GetSkillComponentInfo(100);
    f->CurrentActionState(ActionActor::PostAttack);
    EXPECT_TRUE(f->NpcCheckSkillE());
    f->NpcUseSkillE();
    EXPECT_EQ(f->currentSkill->id, 101);
    EXPECT_EQ(f->AC->GetLastAnimationName(), "Slash_2");
    f->CurrentActionState(ActionActor::PostAttack);
    // The level is asked for by the step being left: 101 carries nextLearnLevel 2 for the way to
    // 102.
    EXPECT_FALSE(f->NpcCheckSkillE()) << "step 102 needs level 2";
    f->SkillLV_E = 2;
    EXPECT_TRUE(f->NpcCheckSkillE());

    // An empty slot is never usable; while singing every other slot answers yes.
    f->SkillID_R = -1;
    EXPECT_FALSE(f->NpcCheckSkillR());
    f->CurrentActionState(ActionActor::Singing);
    EXPECT_TRUE(f->NpcCheckSkillQ());
    EXPECT_FALSE(f->NpcCheckSkillR());
}

// After each accepted press the fighter reaches PostAttack one frame later, as its clip would take it.
TEST_F(AITest, ACastPressesUpToItsDrawnComboCount) {
    ActionActor* f = Fighter("NPC1", 1, {});
    ActionAI* ai = AI(f);
    // Keeps the many presses of the rounds below from running out of skill points.
    Net(f)->SetStatus("MaxSP", 0);
    f->SkillID_E = 100;
    // Level 2 opens the last step, so the full chain of three can be reached.
    f->SkillLV_E = 2;
    ai->aiStrategy.aiSkill.id = Slot::E;
    ai->aiStrategy.castRangeMin = 0;
    ai->aiStrategy.castRangeMax = 6;
    // 5.9 lies just inside the open upper end of 6, straight ahead of the fighter.
    ai->aiStrategy.targetPosition = f->GetTransform().LocalPosition() + f->GetTransform().Forward() * 5.9f;
    std::set<int> seen;
    for (int run = 0; run < 24; ++run) {
        f->CurrentActionState(ActionActor::Idle);
        f->CD_E = 0;
        f->lastInput.clear();
        f->currentSkill = nullptr;
        int presses = 0;
        const SkillComponentData::SkillComponentDataInfo* last = nullptr;
        platform::Task cast = ai->CastSkillStrategy();
        for (int frame = 0; frame < 400; ++frame) {
            bool running = cast.Step();
            // A press is recognised by the current step changing, which works because the chain
            // 100, 101, 102 has no step twice.
            if (f->currentSkill != last) {
                last = f->currentSkill;
                ++presses;
            }
            if (!running) break;
            packs.Frames(1);
            // Stands in for the attack clip. Without it the fighter would stay in PreAttack and
            // the following press would not be accepted.
            if (f->CurrentActionState() == ActionActor::PreAttack)
                f->CurrentActionState(ActionActor::PostAttack);
        }
        EXPECT_TRUE(cast.IsDone());
        EXPECT_GE(presses, 1);
        EXPECT_LE(presses, 3);
        seen.insert(presses);
    }
    // All three counts must turn up. If they are equally likely, 24 rounds miss one of them with a
    // chance of about 3 * (2/3)^24, roughly 0.0002.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    // Back in Idle without a PostAttack: the next press is dropped after 3 stepped seconds.
    f->CurrentActionState(ActionActor::Idle);
    f->CD_E = 0;
    f->currentSkill = nullptr;
    // Rounds that draw a single press end without this wait, so only the longest of the twelve
    // shows the time limit.
    int longest = 0;
    for (int run = 0; run < 12; ++run) {
        f->CD_E = 0;
        f->CurrentActionState(ActionActor::Idle);
        platform::Task cast = ai->CastSkillStrategy();
        int frames = 0;
        while (cast.Step()) {
            // Resets the state every frame, so the PostAttack the cast is waiting for does not
            // come.
            f->CurrentActionState(ActionActor::Idle);
            packs.Frames(1);
            ++frames;
        }
        longest = std::max(longest, frames);
    }
    // The first time-out ends the whole cast; waiting again for a third press would make the
    // longest round about 6 s.
    EXPECT_NEAR(longest * packs.run->GetTime().DeltaTime(), 3.0, 0.05);
}

// The song slot R starts singing with its first press; the entry feeds its power once a second, then casts.
TEST_F(AITest, ASongIsFedOnceASecondThenCast) {
    ActionActor* f = Fighter("NPC1", 1, {});
    ActionAI* ai = AI(f);
    Net(f)->SetStatus("MaxSP", 0);
    f->SkillID_R = 300;
    // The slot's song flag is set by hand to agree with step 300, which is marked as a song.
    f->isSong_R = true;
    f->CD_Max_R = 5;
    ai->aiStrategy.castRangeMin = 0;
    ai->aiStrategy.castRangeMax = 6;
    ai->aiStrategy.targetPosition = f->GetTransform().Forward() * 2.0f;
    ai->aiStrategy.aiSkill.id = Slot::R;
    // A power of 100 spread over 4 seconds gives the 25 per feed expected below.
    ai->aiStrategy.aiSkill.songSec = 4;
    ai->aiStrategy.aiSkill.songPower = 100;

    platform::Task cast = ai->CastSkillStrategy();
    ASSERT_TRUE(cast.Step());
    EXPECT_EQ(f->CurrentActionState(), ActionActor::Singing);
    EXPECT_EQ(f->AC->GetLastAnimationName(), "Sing");
    EXPECT_EQ(f->Sing_Index, 3);
    // The cooldown begins when the song starts, not when it is finally cast.
    EXPECT_FLOAT_EQ(f->CD_R, 5);
    EXPECT_EQ(f->lastInput, "") << "a song start leaves the last input";
    EXPECT_FLOAT_EQ(f->NPC_SingPower, 0);

    // A press of E while singing feeds 3 and casts nothing.
    f->SkillID_E = 200;
    f->NpcUseSkillE();
    EXPECT_FLOAT_EQ(f->NPC_SingPower, 3);
    EXPECT_EQ(f->CurrentActionState(), ActionActor::Singing);
    // Removes the 3 fed by hand, so the entry's own feeds count up from 0 to 100.
    f->NPC_SingPower = 0;

    std::vector<double> fed;
    double start = Now();
    float before = 0;
    for (;;) {
        bool running = cast.Step();
        // Read right after the step and before time moves on, so each feed is recorded at the
        // moment it happens.
        if (f->NPC_SingPower != before) {
            fed.push_back(Now() - start);
            EXPECT_FLOAT_EQ(f->NPC_SingPower - before, 25);
            before = f->NPC_SingPower;
        }
        if (!running) break;
        packs.Frames(1);
    }
    // Fatal, so that a wrong number of feeds stops the test before their times are compared.
    ASSERT_EQ(fed.size(), 4u);
    for (size_t i = 0; i < fed.size(); ++i)
        EXPECT_NEAR(fed[i], i + 1.0, 0.1);
    EXPECT_EQ(f->Sing_Power, 100);

    // Without seconds the song is cast in the step of the press that started it.
    f->CurrentActionState(ActionActor::Idle);
    f->CD_R = 0;
    // The marker -1 differs from the expected 0, which proves that the cast wrote the value.
    f->Sing_Power = -1;
    ai->aiStrategy.aiSkill.songSec = 0;
    EXPECT_EQ(Run(ai->CastSkillStrategy()), 0);
    EXPECT_EQ(f->Sing_Power, 0);
}

}  // namespace
