// The referee's clock on one client in virtual time (frames of 0.25 s unless a case steps a longer one):
// regeneration by whole seconds, the four tick kinds, the song charge and the singer's refill. The first
// whole second is counted in the frame that passes 1 s (the fifth), then every fourth frame.
#include <gtest/gtest.h>

#include <functional>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BuffData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/testing/TestEngine.h"

namespace {

// 4 SP_RECOVER_BUFF (+2 a second a stack), 5 the same at −5; ticks of 7, 14, 15, 16 every 2 s by 30 a
// stack, 8 an HP tick without a period; 9 is a tick kind without a row.
constexpr const char* kBuffs = R"([
    {"id": 4, "type": 4, "parameter1": 2}, {"id": 5, "type": 4, "parameter1": -5},
    {"id": 7, "type": 7, "parameter1": 2, "parameter2": 30}, {"id": 14, "type": 14, "parameter1": 2, "parameter2": 30},
    {"id": 15, "type": 15, "parameter1": 2, "parameter2": 30}, {"id": 16, "type": 16, "parameter1": 2, "parameter2": 30},
    {"id": 8, "type": 14, "parameter1": 0, "parameter2": 1}])";

// A quarter is exact in binary floating point, so the timers hit 0 without rounding: 1 less four
// frames is exactly 0. The clock tests for below 0, which is why the fifth frame and not the
// fourth counts the second.
platform::EngineOptions QuarterSecondFrames() {
    platform::EngineOptions options;
    options.fixedStep = 0.25;
    return options;
}

// Each case builds its own battle: one offline room, the referee with three registered fighters,
// and a controller that is there only to be read. Cases change statuses, buffs or the local class
// first and then step frames, so the expected numbers can be worked out from the frame count
// alone.
struct ClockBattle {
    // The local player is "User1"; "NPC7" and "NPC8" are computer-controlled.
    ClockBattle() : engine(QuarterSecondFrames()) {
        EXPECT_TRUE(BuffData::GetInstance().SetBuffInfo(kBuffs));
        auto& client = platform::net::MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        // Any class but 4 keeps the "Gamma" refill out of the way; the singer test overwrites this
        // property.
        client.SetLocalPlayerProperties(platform::Json{{"Class", 1}});
        platform::SceneObject* battle = platform::CreateObject("ArenaMain");
        referee = battle->AddComponent<ArenaReferee>();
        // Only what the clock reads of the controller; its own match flow stays off.
        arena = platform::CreateObject("Controller")->AddComponent<ArenaMain>();
        arena->SetEnabled(false);
        me = Fighter("User1", false);
        npc = Fighter("NPC7", true);
        Fighter("NPC8", true);
        engine->Step();
        // The state and the timer are set after the setup frames, so that a case begins with a
        // full second to go whatever those frames did.
        referee->GameState = ArenaGameState::GameStart;
        referee->CB_AddSP = 1;
    }

    // The name matters: the clock builds "User" plus the actor number and looks that up in the
    // roster, so "User1" is found as the room's first member. HP starts at half of its maximum to
    // leave room for heals and damage alike, and SP starts at 0, where a drain has nothing to
    // take.
    ArenaNetwork* Fighter(const std::string& name, bool isNPC) {
        platform::SceneObject* o = platform::CreateObject(name);
        auto* actor = o->AddComponent<ActionActor>();
        actor->isNPC = isNPC;
        ArenaNetwork* net = isNPC ? static_cast<ArenaNetwork*>(o->AddComponent<ArenaNPCNetwork>())
                                  : static_cast<ArenaNetwork*>(o->AddComponent<ArenaPlayerNetwork>());
        // TickBuffs and RegenerateSP skip a fighter whose handle yields no actor, so without this
        // link no case would move anything.
        net->actionActorScript = actor->HandleOf<ActionActor>();
        net->actorStatus = {{"HP", 500}, {"MaxHP", 1000}, {"SP", 0}, {"MaxSP", 1000}, {"Gamma", 100}};
        referee->RegisterActor(name, net);
        return net;
    }
    // Puts the record straight into the pool with a chosen timer. Ids 4 and 5 share type 4, ids 8
    // and 9 share type 14, and the rest use their id as the type. With extend left at 0 a tick
    // buff is due in the very next frame, since 0 − 0.25 is already below 0.
    static void Give(ArenaNetwork* who, int id, int stack, float extend = 0) {
        BuffRecord buff;
        buff.ID = id;
        buff.Type = id == 4 || id == 5 ? 4 : id == 8 || id == 9 ? 14 : id;
        buff.Time = 999;
        buff.Stack = stack;
        buff.Extend = extend;
        who->actionActorScript->buffPool.push_back(buff);
    }
    // Four frames make a second; s should be a multiple of 0.25, as a remainder is cut off.
    void Seconds(double s) { engine->StepFrames(static_cast<int>(s * 4)); }

    platform::testing::TestEngine engine;
    ArenaReferee* referee = nullptr;
    ArenaMain* arena = nullptr;
    ArenaNetwork* me = nullptr;
    ArenaNetwork* npc = nullptr;
};

struct ClockCase {
    const char* name;
    std::function<void(ClockBattle&)> play;
    // Expected "SP" and "HP" of User1 and NPC7 afterwards.
    int mySP, myHP, npcSP, npcHP;
};

TEST(RefereeClock, RegenerationAndTicksFollowTheWholeSecondsAndTheBuffs) {
    const ClockCase cases[] = {
        {"a frame of 2.5 s is three whole seconds; the buff sum counts once",
         [](ClockBattle& b) {
             // 0.2 − 2.5 is −2.3, which takes three additions of 1 to reach 0.7. The gain is 3
             // seconds plus 2 × 2 from the buff, 7 in all; counting the buff each second would
             // give 15.
             b.referee->CB_AddSP = 0.2f;
             ClockBattle::Give(b.me, 4, 2);
             b.engine->StepBy(2.5);
             EXPECT_FLOAT_EQ(b.referee->CB_AddSP, 0.7f);
         },
         7, 500, 0, 500},
        {"offline, the HUD allies regenerate like players; other computer-controlled fighters do not",
         [](ClockBattle& b) {
             b.arena->gameObjectName_ally1 = "NPC7";
             // No fighter is registered as "NPC9", so this also covers an ally name that the
             // roster lookup does not find.
             b.arena->gameObjectName_ally2 = "NPC9";
             b.Seconds(3.25);
         },
         3, 500, 3, 500},
        {"a negative buff sum takes nothing away",
         [](ClockBattle& b) {
             // One second and −5 make −4, and RegenerateSP passes on only amounts of 1 or more.
             ClockBattle::Give(b.me, 5, 1);
             b.Seconds(3);
         },
         0, 500, 0, 500},
        {"three stacks of a damage tick take 90 every 2 s, the first 2 s after the buff",
         [](ClockBattle& b) {
             // The timer is 0 after eight frames and below it in the ninth, where it is set to 2
             // again. Ticks therefore fall in frames 9 and 18, and the next would be 27; the 25
             // frames here hold two, 500 − 2 × 90 = 320.
             ClockBattle::Give(b.npc, 14, 3, 2);
             b.Seconds(1.75);
             EXPECT_EQ(b.npc->Status("HP"), 500);
             b.Seconds(4.5);
         },
         6, 500, 0, 320},
        {"heal and SP ticks by their stacks; an SP drain stops at 0",
         [](ClockBattle& b) {
             // Nine frames hold one tick of each buff and two whole seconds: HP 500 + 2 × 30 =
             // 560, SP 30 + 2 = 32.
             ClockBattle::Give(b.me, 7, 2, 2);
             ClockBattle::Give(b.me, 15, 1, 2);
             ClockBattle::Give(b.npc, 16, 1, 2);
             b.Seconds(2.25);
         },
         32, 560, 0, 500},
        {"a tick without a period ticks every frame; one without a row does nothing",
         [](ClockBattle& b) {
             // A period of 0 puts the timer back to 0, so it is below 0 again in each of the eight
             // frames: 500 − 8 = 492. Id 9 is left at the row lookup, before any change.
             ClockBattle::Give(b.npc, 8, 1);
             ClockBattle::Give(b.npc, 9, 5);
             b.Seconds(2);
         },
         1, 500, 0, 492},
        {"a Down fighter neither regenerates nor takes ticks, but its timers run and reset",
         [](ClockBattle& b) {
             // TickBuffs does not look at the fighter's state. The tick falls due in frame 9, the
             // timer returns to 2, and frame 10 brings it to 1.75, while HP must still be 500.
             ClockBattle::Give(b.me, 14, 1, 2);
             b.me->actionActorScript->CurrentActionState(ActionActor::Down);
             b.Seconds(2.5);
             EXPECT_FLOAT_EQ(b.me->actionActorScript->buffPool[0].Extend, 1.75f);
         },
         0, 500, 0, 500},
        {"outside GameStart nothing moves, and it goes on where it stopped",
         [](ClockBattle& b) {
             ClockBattle::Give(b.npc, 14, 1, 2);
             // Two frames run before the pause and seven after it. Those nine together hold one
             // tick of 30 and two whole seconds, just as if they had been stepped in one go.
             b.Seconds(0.5);
             b.referee->GameState = ArenaGameState::EventBossCamera;
             b.Seconds(10);
             EXPECT_FLOAT_EQ(b.referee->CB_AddSP, 0.5f);
             EXPECT_FLOAT_EQ(b.npc->actionActorScript->buffPool[0].Extend, 1.5f);
             b.referee->GameState = ArenaGameState::GameStart;
             b.Seconds(1.75);
         },
         2, 500, 0, 470},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no buff, status or timer carries over to the next.
        ClockBattle b;
        c.play(b);
        EXPECT_EQ(b.me->Status("SP"), c.mySP);
        EXPECT_EQ(b.me->Status("HP"), c.myHP);
        EXPECT_EQ(b.npc->Status("SP"), c.npcSP);
        EXPECT_EQ(b.npc->Status("HP"), c.npcHP);
    }
}

TEST(RefereeClock, OnlyTheLocalSingerChargesItsSongAndRefillsGamma) {
    // 5566 is the team number by which the clock knows a spectator; 1 stands for an ordinary team.
    for (int team : {1, 5566}) {
        SCOPED_TRACE(team);
        ClockBattle b;
        b.arena->myTeam = team;
        platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Class", 4}});
        b.me->actionActorScript->CurrentActionState(ActionActor::Singing);
        // The computer-controlled fighter sings too, which shows that only the local fighter's
        // song charges SingPower.
        b.npc->actionActorScript->CurrentActionState(ActionActor::Singing);
        b.Seconds(2.5);
        const bool spectator = team == 5566;
        // Ten frames of 0.25 s at 10 a second give 25. They also hold two whole seconds, hence 102
        // for "Gamma" and 2 for SP.
        EXPECT_FLOAT_EQ(b.referee->SingPower, spectator ? 0 : 25);
        EXPECT_EQ(b.me->Status("Gamma"), spectator ? 100 : 102);
        EXPECT_EQ(b.npc->Status("Gamma"), 100);
        EXPECT_EQ(b.me->Status("SP"), 2) << "a spectator's client still runs the regeneration";
    }
}

TEST(RefereeClock, OnlineTheMembersRegenerateAndTheHUDAlliesAreIgnored) {
    platform::testing::MultiplayerRig rig(2);
    ASSERT_TRUE(rig.GatherInRoom("Battle"));
    // RegenerateSP walks the room's member list, so both members must be known to client 0 before
    // its clock starts.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).CurrentRoom()->PlayerCount() == 2; }));
    ArenaReferee* referee = nullptr;
    std::vector<ArenaNetwork*> fighters;
    rig.With(0, [&] {
        ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(kBuffs));
        referee = platform::CreateObject("ArenaMain")->AddComponent<ArenaReferee>();
        auto* arena = platform::CreateObject("Controller")->AddComponent<ArenaMain>();
        arena->SetEnabled(false);
        // The ally is named and registered as in the offline case; only the mode differs, so its
        // SP staying 0 shows that the mode decides.
        arena->gameObjectName_ally1 = "NPC7";
        for (const char* name : {"User1", "User2", "NPC7"}) {
            platform::SceneObject* o = platform::CreateObject(name);
            auto* actor = o->AddComponent<ActionActor>();
            auto* net = o->AddComponent<ArenaPlayerNetwork>();
            net->actionActorScript = actor->HandleOf<ActionActor>();
            net->actorStatus = {{"SP", 0}, {"MaxSP", 100}};
            referee->RegisterActor(name, net);
            fighters.push_back(net);
        }
    });
    rig.StepFrames(1);
    referee->GameState = ArenaGameState::GameStart;
    referee->CB_AddSP = 1;
    // 150 frames of 1/60 s: two whole seconds at least, three at most.
    rig.StepFrames(150);
    const int sp = fighters[0]->Status("SP");
    EXPECT_GE(sp, 2);
    // Both members are served by the same call with the same number of seconds, so their SP must
    // agree exactly even though the total may be 2 or 3.
    EXPECT_EQ(fighters[1]->Status("SP"), sp);
    EXPECT_EQ(fighters[2]->Status("SP"), 0);
}

}  // namespace
