/*
 * Checks the skill slots from set-up through payment, casts, combos and cooldowns to the replay of
 * a cast on another client. The single-client tests load small tables, spawn a fighter with chosen
 * step ids, run one frame so that it starts, and then call its methods directly and read its
 * public fields. The two-client tests put the same two fighters on both sides of a simulated room
 * and let the network carry the casts. Step ids, prices and times come from kSteps, so a change
 * there shifts the expected numbers in many tests.
 */
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SkillData.h"
#include "game/data/tables/SongData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DamageVolume.h"
#include "game/fighters/DetectActorState.h"
#include "game/fighters/ui/SkillIconFixture.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/LanguageLoader.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"
#include "platform/engine/CharacterMover.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

using platform::LogLevel;
using platform::Vector3;

namespace {

// Steps: 100 → 101 a combo behind level 2, 200 a free step, 300 ↔ 301 a loop, 400 a song, 999999 → 1000000
// the players' slot T.
constexpr const char* kSteps = R"([
  {"id": 100, "animationName": "Atk_A", "useSP": 30, "cdTimeMs": 2000, "nextSkillID": 101,
   "nextLearnLevel": 2, "SelfApplyPrefabName": "self_fx"},
  {"id": 101, "animationName": "Atk_B", "useSP": 10, "cdTimeMs": 9000, "isAutoFocus": false},
  {"id": 200, "animationName": "Atk_C", "cdTimeMs": 1000},
  {"id": 300, "animationName": "Atk_A", "nextSkillID": 301},
  {"id": 301, "animationName": "Atk_B", "nextSkillID": 300},
  {"id": 400, "animationName": "Sing", "isSong": true, "power": 7.9, "cdTimeMs": 4000},
  {"id": 410, "animationName": "Atk_C"}, {"id": 411, "animationName": "Atk_C"},
  {"id": 999999, "animationName": "T_1", "cdTimeMs": 500, "nextSkillID": 1000000},
  {"id": 1000000, "animationName": "T_2"}])";

// Base for the single-client tests: it fills the shared tables and builds an arena with a pool. A
// test that replaces a table must do so before it spawns, since the slots are prepared when the
// fighter starts.
class SkillSlots : public ::testing::Test {
protected:
    // The asset packs are set up in the initialiser, ahead of the tables and the arena objects.
    // Later spawns load their avatar and effects from them.
    SkillSlots() : packs(Packs()) {
        EXPECT_EQ(packs.error, "");
        EXPECT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps));
        EXPECT_TRUE(SkillData::GetInstance().SetSkillDataInfo(
            R"([{"id": 7, "skillID": 100, "powerType": 2}, {"id": 8, "skillID": 400, "powerType": 1}])"));
        // Type 6 changes prices and type 5 cooldowns. The parameter is a percentage that counts
        // once per stack, so two stacks of buff 60 add up to -100.
        EXPECT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([
          {"id": 60, "type": 6, "parameter1": -50}, {"id": 61, "type": 6, "parameter1": 20},
          {"id": 62, "type": 6, "parameter1": -150}, {"id": 50, "type": 5, "parameter1": -20}])"));
        // Song 7 is the one step 400 reaches through its power of 7.9. Its second entry names an
        // effect that no pack contains, to exercise the skipped preload.
        EXPECT_TRUE(
            SongData::GetInstance().SetSongDataInfo(R"([{"id": 7, "audioName": "song_7", "songSkill": [
          {"threshold": 0, "skillID": 410, "chargePrefabName": "charge_a"},
          {"threshold": 50, "skillID": 411, "chargePrefabName": "charge_missing"}]}])"));
        LanguageLoader::GetInstance().AddNewEntries(
            R"({"SkillName_7": "斬擊", "SkillName_8": "戰歌", "SkillComponentName_100": "橫斬",
             "SkillComponentName_200": "突刺"})");
        auto* battle = platform::CreateObject("Arena");
        battle->AddComponent<ArenaMain>();
        battle->AddComponent<ArenaReferee>();
        pool = battle->AddComponent<PoolManager>();
    }

    // Extends the fixture's own packs with the clips and effects that kSteps names and adds a pack
    // with one song. "charge_missing" is left out on purpose.
    static std::vector<platform::AssetPackContents> Packs() {
        using P = FighterPacks;
        auto packs = FighterFixture::Packs();
        for (auto& pack : packs) {
            if (pack.name == "animation")
                for (const char* clip : {"Atk_A", "Atk_B", "Atk_C", "T_1", "T_2", "Blade_Atk2"})
                    pack.assets.push_back(P::Clip(clip));
            if (pack.name == "fx")
                for (const char* fx : {"self_fx", "charge_a"})
                    pack.assets.push_back(P::Template(fx, "{}"));
        }
        packs.push_back(P::Pack("bgm", {}, {P::Sound("song_7")}));
        return packs;
    }

    // A started fighter with the slots and, unless kind is "none", a status table; "player" is the own
    // fighter, "copy" a remote player's copy, "npc" a computer-controlled one.
    ActionActor* Spawn(std::initializer_list<int> ids, const std::string& kind = "player", int sp = 100,
                       int maxSP = 100) {
        // The fields below are written between the spawn and the first frame, because the start
        // reads them to prepare the slots.
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        auto* fighter = made->GetComponent<ActionActor>();
        ArenaNetwork* net = nullptr;
        if (kind == "npc")
            net = made->AddComponent<ArenaNPCNetwork>();
        else if (kind != "none")
            net = made->AddComponent<ArenaPlayerNetwork>();
        // Replaces the whole status table, so entries other than SP and MaxSP are absent in these
        // tests.
        if (net) net->actorStatus = {{"SP", sp}, {"MaxSP", maxSP}};
        fighter->isNPC = kind == "npc";
        fighter->isControllable = kind == "player";
        // Ids go to Q, W, E, R and T in this order, and slots beyond the list keep their default.
        // Nothing checks the length, so more than five ids would write past the array.
        int* slots[] = {&fighter->SkillID_Q, &fighter->SkillID_W, &fighter->SkillID_E, &fighter->SkillID_R,
                        &fighter->SkillID_T};
        int i = 0;
        for (int id : ids)
            *slots[i++] = id;
        // This frame starts the fighter. After it the cooldowns, clips and level tables can be
        // read.
        packs.Frames(1);
        return fighter;
    }
    // Needs a fighter with a network component, so it cannot be used on one of kind "none".
    static int SP(ActionActor* fighter) {
        return fighter->Object().GetComponent<ArenaNetwork>()->Status("SP");
    }
    // Puts a record straight into the pool, past AddBuff, so that a test controls id, type and
    // stack exactly. The amount still comes from the buff table row with this id.
    static void Buff(ActionActor* fighter, int id, int type, int stack) {
        BuffRecord record;
        record.ID = id;
        record.Type = type;
        record.Stack = stack;
        fighter->buffPool.push_back(record);
    }
    // The last clip requested, which shows which of several casts in one frame had the final word.
    static std::string Playing(ActionActor* fighter) { return fighter->AC->GetLastAnimationName(); }

    FighterPacks packs;
    PoolManager* pool = nullptr;
};

TEST_F(SkillSlots, StartPreparesEverySlot) {
    // Slots Q and W share a combo, E holds the loop and R the song, so one start covers the
    // different kinds of step.
    ActionActor* fighter = Spawn({100, 100, 300, 400});
    // A player's slot T is always the built-in step, whatever was copied into it.
    EXPECT_EQ(fighter->SkillID_T, ActionActor::kPlayerSkillT);
    // The times are 2000, 4000 and 500 milliseconds in the table.
    EXPECT_FLOAT_EQ(fighter->CD_Max_Q, 2);
    EXPECT_FLOAT_EQ(fighter->CD_Max_R, 4);
    EXPECT_FLOAT_EQ(fighter->CD_Max_T, 0.5f);
    EXPECT_EQ(fighter->Q, "Atk_A");
    EXPECT_EQ(fighter->T, "T_1");
    EXPECT_EQ(fighter->SkillName_Q, "斬擊");
    EXPECT_EQ(fighter->SkillName_E, "") << "no learnable skill starts with step 300";
    platform::Animation* clips = fighter->AC->animationComponent;
    // "Atk_B" belongs to step 101, behind the level gate for this fighter, and "T_2" to the second
    // step of slot T.
    for (const char* clip : {"Atk_A", "Atk_B", "T_2", "Sing"})
        EXPECT_NE(clips->GetState(clip), nullptr)
            << clip << ": every step of a chain is loaded, level or not";

    // The chain stops at the level gate; the first slot to enter a step keeps its level and power type.
    platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
    fighter = made->GetComponent<ActionActor>();
    // Built by hand instead of with Spawn, because the levels must be in place before the frame
    // that starts the fighter.
    fighter->SkillID_Q = 100;
    fighter->SkillID_W = 100;
    fighter->SkillLV_W = 3;
    fighter->SkillID_R = 400;
    fighter->SkillLV_R = 5;
    packs.Frames(1);
    const auto& lv = *fighter->SkillComponentLV;
    const auto& type = *fighter->SkillComponentPowerType;
    // Slot Q enters step 100 first at level 1 and stops there, since the gate to 101 asks for 2.
    // Slot W then finds 100 taken and leaves it at 1, but its level 3 passes the gate and enters
    // 101.
    EXPECT_EQ(lv.at(100), 1);
    EXPECT_EQ(lv.at(101), 3) << "slot W's level opens the combo step";
    // The power type comes from the learnable skill that starts with step 100, not from a row for
    // 101.
    EXPECT_EQ(type.at(101), 2);
    EXPECT_EQ(lv.at(410), 5) << "song entries carry the song slot's level";
    // Learnable skill 8 starts with step 400 and passes its power type on to the song's entries.
    EXPECT_EQ(type.at(411), 1);
    EXPECT_EQ(type.at(999999), 0);
    EXPECT_EQ(type.at(1000000), 0) << "slot T's steps always have power type 0";

    // A song slot: its flag, its clip, and one pooled copy of each charge effect that exists.
    EXPECT_TRUE(fighter->isSong_R);
    ASSERT_NE(fighter->SkillSong_R, nullptr);
    EXPECT_EQ(fighter->SkillSong_R->name, "song_7");
    // Slot R is the only song slot here, so the row of its song is the one that stays in the
    // field.
    ASSERT_NE(fighter->NPC_ssDataInfo, nullptr);
    EXPECT_EQ(fighter->NPC_ssDataInfo->id, 7);
    EXPECT_EQ(pool->PoolingObjects.count("charge_a"), 1u);
    EXPECT_EQ(pool->PoolingObjects.count("charge_missing"), 0u);
}

TEST_F(SkillSlots, ALoopingChainIsWalkedOnce) {
    // The walk enters 300 and 301, meets 300 again and stops with the warning. Reaching the lines
    // below at all shows that the start ended.
    ActionActor* fighter = Spawn({300});
    EXPECT_TRUE(packs.run.Log().Contains(LogLevel::Warning, "Skill chain returns to step 300"));
    EXPECT_EQ(fighter->SkillComponentLV->count(301), 1u);
}

TEST_F(SkillSlots, MissingSongsAndSlotsOutsideTheFive) {
    // Replaces the song row before the spawn: the row exists, but no pack has its sound, which is
    // the case that logs.
    ASSERT_TRUE(SongData::GetInstance().SetSongDataInfo(R"([{"id": 7, "audioName": "song_gone"}])"));
    ActionActor* fighter = Spawn({400});
    // The flag comes from the step's row, so a missing clip does not turn the slot into an attack
    // slot.
    EXPECT_TRUE(fighter->isSong_Q);
    EXPECT_EQ(fighter->SkillSong_Q, nullptr);
    EXPECT_TRUE(packs.run.Log().Contains(LogLevel::Warning, "Missing Song : song_gone"));
    // The two indexes lie just outside the valid 0 to 4.
    for (int index : {-1, 5})
        EXPECT_EQ(fighter->GetSong(index), nullptr);
    EXPECT_EQ(fighter->GetSong(1), nullptr) << "an empty slot has no song";
}

TEST_F(SkillSlots, PricesFollowTheSkillPointBuffs) {
    struct Case {
        int buff, stack, useSP, price;
    };
    // Traced through the formula: two stacks of -50 leave 0 percent; +20 turns 30 into 36, and 7
    // into 8.4, cut to 8; -50 turns 15 into 7.5, cut to 7; -150 would give -15, which is raised to
    // 0.
    for (Case c : {Case{0, 0, 30, 30}, Case{60, 2, 30, 0}, Case{61, 1, 30, 36}, Case{61, 1, 7, 8},
                   Case{60, 1, 15, 7}, Case{62, 1, 30, 0}}) {
        ActionActor* fighter = Spawn({100});
        if (c.buff) Buff(fighter, c.buff, 6, c.stack);
        Buff(fighter, 99, 6, 5);  // no Buff row: skipped
        EXPECT_EQ(fighter->SkillPrice(c.useSP), c.price) << c.buff << " x" << c.stack << " on " << c.useSP;
    }
    // A discount beyond the whole price never pays the fighter.
    ActionActor* fighter = Spawn({100}, "player", 5);
    Buff(fighter, 62, 6, 1);
    EXPECT_TRUE(fighter->ConsumeSP(100));
    EXPECT_EQ(SP(fighter), 5);

    EXPECT_FLOAT_EQ(fighter->CDR_Value(), 1);
    // Two stacks of -20 leave 60 percent. The record added next brings three more, so the sum
    // reaches -100 and the factor 0.
    Buff(fighter, 50, 5, 2);
    EXPECT_FLOAT_EQ(fighter->CDR_Value(), 0.6f);
    Buff(fighter, 50, 5, 3);
    EXPECT_FLOAT_EQ(fighter->CDR_Value(), 0);
    // The cast stores 2 * 0 as the cooldown, so slot Q is ready again at once.
    fighter->UseSkill("Q");
    EXPECT_LE(fighter->CD_Q, 0) << "a factor of 0 or less leaves the slot ready at once";
}

TEST_F(SkillSlots, WhoPaysWhatForAStep) {
    struct Case {
        const char* kind;
        int sp, maxSP;
        bool paid;
        int after;
    };
    // Step 100 costs 30. With 40 points everyone is left with 10; with 10 points the player and
    // the computer-controlled fighter are refused, while the copy goes to 0. A MaxSP of 0 makes
    // the step free for the computer-controlled fighter.
    for (Case c :
         {Case{"player", 40, 100, true, 10}, Case{"player", 10, 100, false, 10},
          Case{"copy", 10, 100, true, 0}, Case{"copy", 40, 100, true, 10}, Case{"npc", 10, 100, false, 10},
          Case{"npc", 40, 100, true, 10}, Case{"npc", 10, 0, true, 10}}) {
        ActionActor* fighter = Spawn({100}, c.kind, c.sp, c.maxSP);
        // The plain check knows no exception for copies: with 10 points it says no, although the
        // payment after it goes through.
        EXPECT_EQ(fighter->CheckConsumeSP(100), c.sp >= 30 || (c.maxSP == 0)) << c.kind << " " << c.sp;
        EXPECT_EQ(fighter->ConsumeSP(100), c.paid) << c.kind << " " << c.sp;
        EXPECT_EQ(SP(fighter), c.after) << c.kind << " " << c.sp;
    }
    EXPECT_FALSE(Spawn({100}, "player")->ConsumeSP(12345)) << "no such step";
    EXPECT_FALSE(Spawn({100}, "none")->ConsumeSP(100)) << "no status table to pay from";
}

TEST_F(SkillSlots, AUseCastsChargesAndCoolsDownSharedSlots) {
    // Slots Q and E hold step 100, W and R step 200. The start replaces the fifth id with the
    // built-in step, which is why the next line writes slot T again.
    ActionActor* fighter = Spawn({100, 200, 100, 200, 100});
    fighter->SkillID_T = 100;  // slot T, even with the same id, never shares
    // Differs from slot Q's 2 seconds, so the test can tell a slot's own full cooldown from a
    // copied one.
    fighter->CD_Max_E = 3;
    // One stack of -20 makes the cooldown factor 0.8: slot Q gets 2 * 0.8 = 1.6 and slot E 3 * 0.8
    // = 2.4.
    Buff(fighter, 50, 5, 1);
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->CurrentActionState(), ActionActor::PreAttack);
    EXPECT_EQ(SP(fighter), 70);
    EXPECT_FLOAT_EQ(fighter->CD_Q, 1.6f);
    EXPECT_FLOAT_EQ(fighter->CD_E, 2.4f) << "slot E shares the id and takes its own full cooldown";
    EXPECT_FLOAT_EQ(fighter->CD_W, 0);
    EXPECT_FLOAT_EQ(fighter->CD_T, 0);
    EXPECT_EQ(fighter->lastInput, "Q");
    ASSERT_NE(fighter->currentSkill, nullptr);
    EXPECT_EQ(fighter->currentSkill->id, 100);
    EXPECT_EQ(Playing(fighter), "Atk_A");
    // The effect is a child of the fighter and carries the component that ApplySkill later uses to
    // find and remove it.
    auto watchers = fighter->Object().GetComponentsInChildren<DetectActorState>();
    ASSERT_EQ(watchers.size(), 1u);
    EXPECT_EQ(watchers[0]->Object().Name(), "self_fx(Clone)");
    EXPECT_EQ(watchers[0]->AA.Get(), fighter);

    // Cooling down: nothing happens and nothing is paid.
    fighter->CurrentActionState(ActionActor::Idle);
    // The state is Idle, so no combo can open and the running cooldown alone decides.
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->CurrentActionState(), ActionActor::Idle);
    EXPECT_EQ(SP(fighter), 70);
    // Two slots in one frame both fire; the later clip wins and both are paid.
    fighter->UseSkill("W");
    // Slot Q's cooldown is cleared by hand; using slot W does not touch it, because the two hold
    // different steps.
    fighter->CD_Q = 0;
    fighter->UseSkill("Q");
    EXPECT_EQ(Playing(fighter), "Atk_A");
    // Step 200 has no price, so of the two uses only the 30 points for slot Q are missing from the
    // 70.
    EXPECT_EQ(SP(fighter), 40);
    // The count is taken a frame later. Slot W's step ended the first effect and brought none,
    // then slot Q's made a new one.
    packs.Frames(1);
    EXPECT_EQ(fighter->Object().GetComponentsInChildren<DetectActorState>().size(), 1u)
        << "each step ends the self effects of the one before";

    // An empty slot and a short purse leave every field as it was.
    ActionActor* poor = Spawn({-1, 100}, "player", 29);
    poor->UseSkill("Q");
    poor->UseSkill("W");
    EXPECT_EQ(poor->CurrentActionState(), ActionActor::Idle);
    EXPECT_EQ(poor->lastInput, "");
    EXPECT_FLOAT_EQ(poor->CD_W, 0);
    // A refused use returns before ApplySkill, so no step has become current.
    EXPECT_EQ(poor->currentSkill, nullptr);
}

TEST_F(SkillSlots, CombosOpenOnlyInPostAttackAndAboveTheirLevel) {
    ActionActor* fighter = Spawn({100});
    // Exactly the level the gate asks for, which is enough to open it.
    fighter->SkillLV_Q = 2;
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->GetCDTime("Q"), 0) << "the button already shows the combo in PreAttack";
    // Refused, because the fighter is still in PreAttack and slot Q is cooling down.
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->currentSkill->id, 100) << "but the use takes it only in PostAttack";

    fighter->CurrentActionState(ActionActor::PostAttack);
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->currentSkill->id, 101);
    EXPECT_EQ(Playing(fighter), "Atk_B");
    // Both steps are paid for: 100 - 30 - 10.
    EXPECT_EQ(SP(fighter), 60);
    // The 2 seconds are those of slot Q's first step; step 101 lists 9 seconds, which are not
    // used.
    EXPECT_FLOAT_EQ(fighter->CD_Q, 2) << "a combo step restarts the slot's cooldown";
    EXPECT_FLOAT_EQ(fighter->GetCDTime("Q"), 1) << "101 ends the chain";

    // Below the gate the next press after the cooldown takes the first step again.
    fighter = Spawn({100});
    fighter->UseSkill("Q");
    fighter->CurrentActionState(ActionActor::PostAttack);
    EXPECT_FLOAT_EQ(fighter->GetCDTime("Q"), 1);
    // No combo and a running cooldown: this press is refused.
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->currentSkill->id, 100);
    // Set by hand below 0, half a second over a full cooldown of 2: -0.5 / 2 = -0.25.
    fighter->CD_Q = -0.5f;
    EXPECT_FLOAT_EQ(fighter->GetCDTime("Q"), -0.25f) << "below 0 once ready";
    fighter->UseSkill("Q");
    EXPECT_EQ(fighter->currentSkill->id, 100);

    // A letter outside the five slots reads as ready instead of failing.
    EXPECT_EQ(fighter->GetCDTime("X"), 0);
    fighter->CD_W = 3;  // slot W holds the empty step, whose full cooldown is 0: ready, not a division by 0
    EXPECT_EQ(fighter->GetCDTime("W"), 0);
}

TEST_F(SkillSlots, SlotTPlaysItsFirstClipAndCoolsAlone) {
    // Only slot Q is named; slot T gets its two-step chain from the start itself.
    ActionActor* fighter = Spawn({100});
    Buff(fighter, 50, 5, 1);
    fighter->UseSkill("T");
    EXPECT_EQ(fighter->lastInput, "T");
    // The buff would shorten it to 0.4 if slot T used the factor.
    EXPECT_FLOAT_EQ(fighter->CD_T, 0.5f) << "no cooldown factor for slot T";
    EXPECT_FLOAT_EQ(fighter->CD_Q, 0);
    fighter->CurrentActionState(ActionActor::PostAttack);
    // The second use goes on to step 1000000, whose own clip is "T_2", yet the clip shown stays
    // that of the first step. It also gets past the cooldown, as combos do elsewhere.
    fighter->UseSkill("T");
    EXPECT_EQ(fighter->currentSkill->id, 1000000);
    EXPECT_EQ(Playing(fighter), "T_1");
}

TEST_F(SkillSlots, TheDirectionAidTurnsTowardTheNearestEnemyInReach) {
    struct Case {
        float distance;
        bool turns;
    };
    // The two distances lie on either side of the reach: 14 ranks as 196 * 196 = 38416, under the
    // limit of 40000, and 15 as 225 * 225 = 50625, over it.
    for (Case c : {Case{14, true}, Case{15, false}}) {
        // Fighters of the case before would still be listed and could be picked as targets.
        ActionActor::ActionActorList().clear();
        ActionActor* fighter = Spawn({100});
        ActionActor* enemy = Spawn({}, "copy");
        enemy->myTeam = 1;
        enemy->GetTransform().SetPosition({c.distance, 0, 0});
        // Stands nearer than the other enemy and straight ahead. If a downed fighter counted, the
        // turn would go to it and forward.x would stay 0 in the first case too.
        ActionActor* downed = Spawn({}, "copy");
        downed->myTeam = 1;
        downed->CurrentActionState(ActionActor::Down);
        downed->GetTransform().SetPosition({0, 0, 1});
        fighter->UseSkill("Q");
        Vector3 forward = fighter->GetTransform().Forward();
        EXPECT_NEAR(forward.x, c.turns ? 1 : 0, 1e-4) << c.distance;
        EXPECT_NEAR(forward.y, 0, 1e-4);
    }
    // Lock-on wins at any distance; a step without auto-focus does not turn.
    ActionActor* fighter = Spawn({100});
    auto* far = platform::CreateObject("far");
    // A distance of 100 is far outside the reach used without lock-on, and the object is not a
    // fighter at all: the lock skips both the distance and the team checks.
    far->GetTransform().SetPosition({0, 0, -100});
    fighter->isCameraLockOn = true;
    fighter->CameraLockOnTransform = far->GetHandle();
    fighter->UseSkill("Q");
    EXPECT_NEAR(fighter->GetTransform().Forward().z, -1, 1e-4);
    // Moves the locked object to the side before the combo step. If step 101 turned the fighter,
    // forward.z would go to 0, so the unchanged -1 shows that it did not.
    far->GetTransform().SetPosition({100, 0, 0});
    fighter->CurrentActionState(ActionActor::PostAttack);
    fighter->SkillLV_Q = 2;
    fighter->UseSkill("Q");
    EXPECT_NEAR(fighter->GetTransform().Forward().z, -1, 1e-4) << "step 101 has no auto-focus";
}

TEST_F(SkillSlots, ARemoteCopyReplaysWhatItCannotPay) {
    // Ten points against a price of 30, with the same step in slots W and E.
    ActionActor* copy = Spawn({200, 100, 100}, "copy", 10);
    copy->CB_W(100, 0);
    EXPECT_EQ(copy->CurrentActionState(), ActionActor::PreAttack);
    EXPECT_EQ(SP(copy), 0);
    EXPECT_FLOAT_EQ(copy->CD_W, 2);
    // The copy shares cooldowns as the caster does, so its slot E matches without a message of its
    // own.
    EXPECT_FLOAT_EQ(copy->CD_E, 2);
    // The replay does not write lastInput, so it cannot open a combo through UseSkill.
    EXPECT_EQ(copy->lastInput, "");
    EXPECT_EQ(copy->currentSkill->id, 100);
    EXPECT_EQ(Playing(copy), "Atk_A");
    EXPECT_EQ(copy->Sing_Index, 1);

    // Sends the second step of the chain directly. The copy shows that step's own clip, where the
    // caster's side keeps the first.
    copy->CB_T(1000000, 55);
    EXPECT_FLOAT_EQ(copy->CD_T, 0) << "a copy starts no slot T cooldown";
    EXPECT_EQ(copy->Sing_Power, 55);
    EXPECT_EQ(Playing(copy), "T_2");

    // A step this client does not know is dropped whole.
    copy->CurrentActionState(ActionActor::Idle);
    copy->CB_Q(4242, 0);
    EXPECT_EQ(copy->CurrentActionState(), ActionActor::Idle);
    // Still the step from the replay before: the unknown one did not even clear it.
    EXPECT_EQ(copy->currentSkill->id, 1000000);
    EXPECT_TRUE(
        packs.run.Log().Contains(LogLevel::Warning, "Dropped remote cast of slot Q: no skill step 4242"));
}

TEST_F(SkillSlots, ASongSlotSingsInsteadOfAttacking) {
    ActionActor* singer = Spawn({400, 400, 100});
    // The factor is 0.8, and both song slots have a full cooldown of 4, hence 3.2.
    Buff(singer, 50, 5, 1);
    singer->UseSkill("Q");
    EXPECT_FLOAT_EQ(singer->CD_Q, 3.2f);
    EXPECT_FLOAT_EQ(singer->CD_W, 3.2f) << "a song shares its cooldown like an attack";
    EXPECT_EQ(singer->lastInput, "") << "a song leaves the last input alone";
    EXPECT_NE(singer->CurrentActionState(), ActionActor::PreAttack);
    EXPECT_EQ(singer->currentSkill, nullptr) << "no step is applied";
    // The start puts the built-in step into slot T, so a song there has to be arranged by hand,
    // with the flag and the full cooldown that the start would have derived.
    singer->SkillID_T = 400;
    singer->isSong_T = true;
    singer->CD_Max_T = 1;
    singer->UseSkill("T");
    EXPECT_FLOAT_EQ(singer->CD_T, 0.8f) << "a song in slot T takes the cooldown factor";

    // A copy's song cast: no attack state, the power kept for the cast animation.
    ActionActor* copy = Spawn({400}, "copy");
    copy->CB_Q(400, 70);
    EXPECT_EQ(copy->CurrentActionState(), ActionActor::Idle);
    EXPECT_EQ(copy->Sing_Power, 70);
    EXPECT_EQ(copy->Sing_Index, 0);
    // Unlike the singer's own side, the copy does apply the song's step, so it becomes current.
    EXPECT_EQ(copy->currentSkill->id, 400);
}

TEST_F(SkillSlots, ACancelSwitchesOffTheStepsVolumes) {
    // The volume is added to the list by hand, so the test needs no step that creates one.
    ActionActor* copy = Spawn({100}, "copy");
    auto* volume = platform::CreateObject("vol")->AddComponent<DamageVolume>();
    volume->isEnable = true;
    copy->myDamageVolumeList->push_back(volume->HandleOf<DamageVolume>());
    copy->CB_CancelSkill();
    EXPECT_FALSE(volume->isEnable);
    // Switching the volume off and emptying the list are checked apart, because the list could be
    // emptied while the volume still did damage.
    EXPECT_TRUE(copy->myDamageVolumeList->empty());
}

// A skill button for slot `slot` of the fighter; its name label starts with the scene's text.
SkillIcon* Button(ActionActor* host, const std::string& slot) {
    SkillIcon* icon = SkillIconFixture::Make(nullptr, slot);
    icon->Host = host->HandleOf<ActionActor>();
    icon->NameLabel->SetText("場景名");
    return icon;
}

TEST_F(SkillSlots, SkillButtonsShowPriceCooldownAndTint) {
    const platform::Color grey{0.25f, 0.25f, 0.25f, 1};
    struct Case {
        int slotID, buff, stack, sp;
        float cd;
        const char* price;  // "" hidden
        bool greyed;
    };
    // A price of 0 hides the label, whether the step is free or a buff took the whole 30. At +20
    // the price is 36, so 36 points leave the icon white and 35 grey it. In the last case there
    // are points enough and the cooldown alone greys it.
    for (Case c : {Case{200, 0, 0, 0, 0, "", false}, Case{100, 60, 2, 0, 0, "", false},
                   Case{100, 61, 1, 36, 0, "36", false}, Case{100, 61, 1, 35, 0, "36", true},
                   Case{100, 0, 0, 100, 1, "30", true}}) {
        ActionActor* host = Spawn({c.slotID}, "player", c.sp);
        if (c.buff) Buff(host, c.buff, 6, c.stack);
        host->CD_Q = c.cd;
        SkillIcon* icon = Button(host, "Q");
        packs.Frames(1);
        std::string label = icon->SPLabel->Object().ActiveSelf() ? icon->SPLabel->Text() : "";
        EXPECT_EQ(label, c.price) << c.slotID << " " << c.buff;
        // The name belongs to the step, so it does not depend on price or cooldown.
        EXPECT_EQ(icon->NameLabel->Text(), c.slotID == 100 ? "橫斬" : "突刺");
        EXPECT_EQ(icon->Icon->GetColor(), c.greyed ? grey : platform::Color::White())
            << c.slotID << " " << c.sp;
        EXPECT_EQ(icon->NameLabel->GetColor(), icon->Icon->GetColor());
        // One second left of a full cooldown of 2 fills half.
        EXPECT_FLOAT_EQ(icon->Fill->FillAmount(), c.cd > 0 ? 0.5f : 0);
    }

    // An open combo empties the fill, but the tint still weighs the first step's price.
    ActionActor* host = Spawn({100}, "player", 40);
    host->SkillLV_Q = 2;
    SkillIcon* icon = Button(host, "Q");
    host->UseSkill("Q");
    packs.Frames(1);
    EXPECT_EQ(icon->Fill->FillAmount(), 0);
    EXPECT_EQ(icon->Icon->GetColor(), grey) << "10 skill points left against a first step of 30";

    // Slot T keeps the name its scene gave it; a button without a host shows nothing new.
    SkillIcon* t = Button(host, "T");
    SkillIcon* idle = Button(host, "W");
    // Removes the host after the button is made and before its first frame.
    idle->Host = {};
    packs.Frames(1);
    EXPECT_EQ(t->NameLabel->Text(), "場景名");
    EXPECT_EQ(idle->NameLabel->Text(), "場景名");
}

// Two clients in one room, each with both players' fighters ("User1" owned by client 0, "User2" by client
// 1), the same steps and the match standing still, so that cooldowns can be compared exactly.
class SkillSlotsOnline : public ::testing::Test {
protected:
    // Brings both clients into the room before any fighter exists, then builds the same scene on
    // each.
    void SetUp() override {
        ASSERT_TRUE(rig.ConnectAll());
        rig.Client(0).CreateRoom("R", {}, nullptr);
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
        rig.Client(1).JoinRoom("R");
        // Waits until both sides know of the join: the second client is in the room and the first
        // one counts two players.
        ASSERT_TRUE(rig.StepUntil(
            [&] { return rig.Client(1).InRoom() && rig.Client(0).CurrentRoom()->PlayerCount() == 2; }));
        for (int i = 0; i < 2; ++i)
            rig.With(i, [&] {
                // Runs inside each client's own context, since both need the tables to look up the
                // steps they are sent.
                ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(kSteps));
                auto* arena = platform::CreateObject("Arena");
                arena->AddComponent<ArenaMain>();
                arena->AddComponent<ArenaReferee>();
                for (int actor : {1, 2}) {
                    platform::SceneObject* body = platform::CreateObject("User" + std::to_string(actor));
                    body->AddComponent<platform::CharacterMover>();
                    auto* fighter = body->AddComponent<ActionActor>();
                    auto* view = body->AddComponent<platform::net::SyncedView>();
                    auto* net = body->AddComponent<ArenaPlayerNetwork>();
                    view->AddObserved(net);
                    // The id is computed from the actor number, so the two clients give the same
                    // fighter the same id and its messages find their counterpart. The actor
                    // number also decides the owner.
                    view->SetViewID(actor * platform::net::kViewIdsPerActor + 1);
                    net->actorStatus = {{"HP", 100}, {"MaxHP", 100}, {"SP", 100}, {"MaxSP", 100}};
                    // Makes each client's own fighter controllable and leaves the other one as a
                    // copy.
                    fighter->isControllable = view->IsMine();
                    fighter->SkillID_Q = 100;
                    fighter->SkillID_W = 200;
                    fighter->SkillID_E = 100;
                    // Indexed by client first and by actor second, so [1][0] is client 1's copy of
                    // client 0's fighter.
                    fighters[i][actor - 1] = fighter;
                }
            });
        // Lets the components start on both sides before a test acts.
        rig.StepFrames(2);
    }
    // The client is an index from 0 and the actor a number from 1.
    int SP(int client, int actor) {
        return fighters[client][actor - 1]->Object().GetComponent<ArenaNetwork>()->Status("SP");
    }

    platform::testing::MultiplayerRig rig{2};
    ActionActor* fighters[2][2] = {};
};

TEST_F(SkillSlotsOnline, ACastOnOneClientIsReplayedOnTheOther) {
    // Both pointers stand for "User1", once on its owner's client and once as the copy on the
    // other.
    ActionActor* caster = fighters[0][0];
    ActionActor* copy = fighters[1][0];
    ASSERT_TRUE(caster->isControllable);
    ASSERT_FALSE(copy->isControllable);
    // The copy is short of skill points: it pays what it can and still plays the cast.
    copy->Object().GetComponent<ArenaNetwork>()->actorStatus["SP"] = 10;

    rig.With(0, [&] {
        // Moved just before the cast, so a copy at this position must have got it over the
        // network.
        caster->GetTransform().SetPosition({3, 0, 4});
        caster->UseSkill("Q");
    });
    // The caster pays at once on its own client, before anything has been received on the other.
    EXPECT_EQ(SP(0, 1), 70);
    ASSERT_TRUE(rig.StepUntil([&] { return copy->currentSkill && copy->currentSkill->id == 100; }));
    EXPECT_EQ(copy->CurrentActionState(), ActionActor::PreAttack);
    EXPECT_EQ(copy->GetTransform().Position(), (Vector3{3, 0, 4}))
        << "the cast starts from the caster's pose";
    rig.StepFrames(4);  // the owner's stream brings its table
    for (int client : {0, 1}) {
        ActionActor* f = fighters[client][0];
        // The copy had 10 points and went to 0 in the replay. It reads 70 here because the owner's
        // table has overwritten its own.
        EXPECT_EQ(SP(client, 1), 70) << client;
        EXPECT_FLOAT_EQ(f->CD_Q, 2) << client;
        EXPECT_FLOAT_EQ(f->CD_E, 2) << client << ": slot E holds the same step";
        EXPECT_FLOAT_EQ(f->CD_W, 0) << client;
        EXPECT_EQ(f->CurrentActionState(), ActionActor::PreAttack) << client;
        EXPECT_EQ(f->currentSkill->id, 100) << client;
    }
    EXPECT_EQ(copy->lastInput, "") << "only the own player's uses set the last input";
    EXPECT_EQ(fighters[1][1]->currentSkill, nullptr) << "the other player's fighter is untouched";

    // After the step the owner's stream keeps the copy's pose.
    rig.With(0, [&] {
        // Set directly rather than reached by waiting, so the test does not depend on clip
        // lengths.
        caster->CurrentActionState(ActionActor::PostAttack);
        caster->GetTransform().SetPosition({6, 0, 8});
    });
    ASSERT_TRUE(rig.StepUntil([&] {
        // A small tolerance instead of equality, as the copy may still be closing in on the
        // position.
        return Vector3::Distance(copy->GetTransform().Position(), Vector3{6, 0, 8}) < 0.05f;
    }));
    EXPECT_EQ(copy->CurrentActionState(), ActionActor::PostAttack);

    // Slot T: the caster starts its cooldown, the copy plays it without one.
    rig.With(0, [&] { caster->UseSkill("T"); });
    ASSERT_TRUE(rig.StepUntil([&] { return copy->currentSkill->id == ActionActor::kPlayerSkillT; }));
    EXPECT_FLOAT_EQ(caster->CD_T, 0.5f);
    EXPECT_FLOAT_EQ(copy->CD_T, 0);
}

}  // namespace
