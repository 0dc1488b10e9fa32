/*
 * Checks the chase AI frame by frame: a test places the fighters, steps the engine and reads the
 * chaser's facing, position, state or public fields. The fixture names the player after its actor
 * number, because the AI finds players by that name. Unless a test says otherwise, the chaser
 * starts at the origin and the player stands 3 units along z. Where a rare draw matters, the
 * engine's generator is seeded right before the step, so that the draws of that frame are known.
 */
#include "game/fighters/ai/ActionAI2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/TestEngine.h"

using platform::Quaternion;
using platform::Vector3;
using platform::testing::TestEngine;

namespace {

// A running match on this client alone (offline, so it is the master client), the local player's fighter
// "User1" and a chasing fighter.
class Chase : public ::testing::Test {
protected:
    // Entering the room can take several steps, and the player is made only after that, as its
    // name needs the actor number.
    Chase() {
        auto& client = platform::net::MultiplayerClient::Get();
        EXPECT_TRUE(client.SetOfflineMode(true));
        EXPECT_TRUE(client.CreateRoom("Arena", {}));
        EXPECT_TRUE(engine->StepUntil([&] { return client.InRoom(); }, 10));
        referee = platform::CreateObject("Referee")->AddComponent<ArenaReferee>();
        referee->GameState = ArenaGameState::GameStart;
        player = Fighter("User" + std::to_string(client.LocalPlayer().ActorNumber()), {0, 0, 3});
    }

    ActionActor* Fighter(const std::string& name, Vector3 at) {
        platform::SceneObject* o = platform::CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<platform::CharacterMover>();
        auto* fighter = o->AddComponent<ActionActor>();
        fighter->isControllable = false;
        return fighter;
    }
    // The ActionActor is there before the AI is added, so WhenWoken takes that one. The default
    // name gives the slice from 40 to 60 degrees and circling to the right.
    ActionAI2* Chaser(const std::string& name = "NPC3", Vector3 at = {}) {
        ActionActor* fighter = Fighter(name, at);
        fighter->isNPC = true;
        return fighter->Object().AddComponent<ActionAI2>();
    }
    // The player looks along a direction `degrees` away from the chaser's line towards it.
    void PlayerAngle(float degrees) {
        // A chaser at the origin looks along z at the player, so turning the player by 50 about
        // the up axis makes the angle between their forwards 50 too.
        player->GetTransform().SetRotation(Quaternion::AngleAxis(degrees, Vector3::Up()));
    }
    static Vector3 Facing(ActionActor* a) { return a->GetTransform().Forward(); }

    TestEngine engine;
    ArenaReferee* referee = nullptr;
    ActionActor* player = nullptr;
};

TEST_F(Chase, FacesTheNearestStandingPlayerAndCountsTimeOnlyWhenClose) {
    ActionAI2* ai = Chaser();
    // The chaser starts out facing z, so a player on the x axis shows that it turned.
    player->GetTransform().SetPosition({3, 0, 0});
    engine->Step();
    EXPECT_EQ(ai->playerActors.size(), 1u);
    EXPECT_NEAR(Facing(ai->actionActor.Get()).x, 1, 1e-4f);
    EXPECT_GT(ai->stupidTime, 0);

    // Farther than 5: the chase resets the close time; exactly 5 is close.
    player->GetTransform().SetPosition({0, 0, 5.01f});
    engine->Step();
    EXPECT_NEAR(Facing(ai->actionActor.Get()).z, 1, 1e-4f);
    EXPECT_EQ(ai->stupidTime, 0);
    EXPECT_FALSE(ai->stupidFind);
    player->GetTransform().SetPosition({0, 0, 5});
    engine->Step();
    EXPECT_GT(ai->stupidTime, 0);
}

TEST_F(Chase, OfTwoPlayersAsNearTheLaterFoundIsChasedAndDownOnesAreIgnored) {
    ActionAI2* ai = Chaser();
    ActionActor* other = Fighter("Other", {3, 0, 0});
    engine->Step();
    // No room member has this fighter's name, so FindPlayers doesn't add it. Pushing it after the
    // first step puts it behind the player in the list.
    ai->playerActors.push_back(other->HandleOf<ActionActor>());
    // Circling moved it: back to the spot 3 from each.
    ai->GetTransform().SetPosition({});
    engine->Step();
    EXPECT_NEAR(Facing(ai->actionActor.Get()).x, 1, 1e-4f);

    other->CurrentActionState(ActionActor::Down);
    ai->GetTransform().SetPosition({});
    engine->Step();
    EXPECT_NEAR(Facing(ai->actionActor.Get()).z, 1, 1e-4f);
}

TEST_F(Chase, EntersBoutModeWhenThePlayersAngleFallsInItsSlice) {
    struct Case {
        const char* name;
        float angle;
        bool found;
    };
    // Fighter n owns the angles strictly between ((n - 1) mod 8) x 20 and (n mod 8) x 20 degrees.
    const Case cases[] = {
        {"NPC3", 50, true},  {"NPC3", 39, false},  {"NPC3", 61, false},  {"NPC9", 10, true},
        {"NPC7", 130, true}, {"NPC7", 141, false}, {"NPC8", 150, false}, {"NPC8", 10, false},
        {"NPC0", 10, false}, {"Boss", 10, false},
    };
    // 39 and 61 lie just outside NPC3's 40 to 60, and NPC9 wraps round to 0 to 20. NPC0 gets -20
    // to 0, which no angle meets, and Boss has no number.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.angle);
        PlayerAngle(c.angle);
        // Each case needs a fresh chaser, as `stupidFind` stays set while the player is close.
        ActionAI2* ai = Chaser(c.name);
        engine->Step();
        EXPECT_EQ(ai->stupidFind, c.found);
        platform::Scenes().Destroy(&ai->Object());
        engine->Step();
    }
}

TEST_F(Chase, AnEmptySliceFindsItsPlaceAfterTenSecondsClose) {
    PlayerAngle(150);
    ActionAI2* ai = Chaser("NPC8");
    // The total goes from 9.9 to 10.1 seconds, on either side of the limit of 10. A single frame
    // farther than 5 from the player would restart the count.
    engine->StepSeconds(9.9);
    EXPECT_FALSE(ai->stupidFind);
    engine->StepSeconds(0.2);
    EXPECT_TRUE(ai->stupidFind);
}

TEST_F(Chase, BoutsAfterADrawnActionStandAndThreeIsDrawnNineTimesInTwelve) {
    ActionAI2* ai = Chaser();
    engine->Step();
    // These fields put the chaser at the end of a walk to the left without waiting for it to find
    // its place.
    ai->stupidFind = true;
    ai->stupidThing = 2;
    ai->stupidTime = 1;
    engine->Step();
    EXPECT_EQ(ai->stupidThing, 0);
    EXPECT_EQ(ai->stupidTime, 0);

    int counts[4] = {};
    const int kBouts = 2400;
    for (int i = 0; i < kBouts; ++i) {
        // Back to standing with its second used up, so that each step makes a draw instead of
        // ending a walk.
        ai->stupidThing = 0;
        ai->stupidTime = 1;
        engine->Step();
        ASSERT_GE(ai->stupidThing, 0);
        ASSERT_LE(ai->stupidThing, 3);
        ++counts[ai->stupidThing];
    }
    // 1800 are expected within 120, and 200 within 80 for each of the others. Both margins are
    // over five standard deviations (about 21 and 14), so chance hardly ever fails this.
    EXPECT_NEAR(counts[3], kBouts * 9 / 12, kBouts / 20);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(counts[k], kBouts / 12, kBouts / 30);
}

TEST_F(Chase, SkillPowerNeedsAReadySlotWithinItsRange) {
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
        R"([{"id": 10, "power": 3, "distance": {"x": 2, "y": 4}}])"));
    ActionAI2* ai = Chaser();
    engine->Step();
    ActionActor* self = ai->actionActor.Get();
    self->SkillID_Q = 10;
    self->SkillID_W = 77;  // no such row
    struct Case {
        int index;
        float distance;
        float power;
    };
    const Case cases[] = {{0, 2, 3}, {0, 4, 3},     {0, 1.9f, -1}, {0, 4.1f, -1}, {1, 3, -1},
                          {2, 6, 0}, {2, 6.1f, -1}, {4, 3, -1}};  // E: the empty slot's placeholder row
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.distance);
        EXPECT_EQ(ai->GetSkillPower(c.index, c.distance), c.power);
    }
    // Distance 3 is within the range, so only the cooldown can give -1 here.
    self->CD_Q = 0.1f;
    EXPECT_EQ(ai->GetSkillPower(0, 3), -1);
}

TEST_F(Chase, OutsideARunningMatchOrWithoutPlayersItDoesNothing) {
    ActionAI2* ai = Chaser();
    player->GetTransform().SetPosition({3, 0, 0});
    referee->GameState = ArenaGameState::Ready;
    engine->Step();
    // Update stops before FindPlayers, so not even the list is filled.
    EXPECT_TRUE(ai->playerActors.empty());
    EXPECT_NEAR(Facing(ai->actionActor.Get()).z, 1, 1e-4f);  // never turned

    referee->GameState = ArenaGameState::GameStart;
    player->CurrentActionState(ActionActor::Down);
    // Starting from Moving makes the Idle checked below show that the AI stopped the fighter.
    ai->actionActor->CurrentActionState(ActionActor::Moving);
    engine->Step();
    EXPECT_EQ(ai->stupidTime, 0);
    EXPECT_EQ(ai->actionActor->CurrentActionState(), ActionActor::Idle);
}

TEST_F(Chase, AChaseWalksAtTheLesserOfItsOwnSpeedAndSeven) {
    for (int own : {4, 10}) {
        SCOPED_TRACE(own);
        ActionAI2* ai = Chaser("NPC5", {0, 0, -20});
        ai->actionActor->moveSpeed = own;
        engine->Step();
        Vector3 before = ai->GetTransform().Position();
        engine->Step();
        // Frames last 1/60 s: an own speed of 4 covers 4/60, about 0.067, and one of 10 is held to
        // 7/60, about 0.117.
        EXPECT_NEAR(ai->GetTransform().Position().z - before.z, std::min(own, 7) / 60.0f, 1e-4f);
        EXPECT_EQ(ai->actionActor->CurrentActionState(), ActionActor::Moving);
        platform::Scenes().Destroy(&ai->Object());
        engine->Step();
    }
}

// A seed whose first draw of 0 to 99 999 is at most 1 and whose next draw of 0 to 5 is below 5 (the best
// slot) or 5 (slot E alone).
uint32_t SkillFrameSeed(bool best = true) {
    // The draws must match those of MaybeUseSkill in range and order. About one seed in 60 000
    // fits for the best slot and one in 300 000 for slot E alone, so the search has no upper
    // bound.
    for (uint32_t seed = 1;; ++seed) {
        platform::RandomGenerator draw(seed);
        if (draw.Range(0, 100000) <= 1 && (draw.Range(0, 6) < 5) == best) return seed;
    }
}

TEST_F(Chase, InPostAttackItNeitherMovesNorTurnsExceptToUseASkill) {
    ActionAI2* ai = Chaser();
    player->GetTransform().SetPosition({3, 0, 0});
    engine->Step();
    // Undoes the walk and turn of the first step, so that a later move or turn would show.
    ai->GetTransform().SetPosition({});
    ai->GetTransform().SetRotation(Quaternion::Identity());
    ActionActor* self = ai->actionActor.Get();
    self->CurrentActionState(ActionActor::PostAttack);
    ai->stupidTime = 0;
    engine->StepFrames(30);  // at two chances in 100 000 a frame: almost surely no skill
    EXPECT_EQ(ai->GetTransform().Position(), Vector3{});
    EXPECT_EQ(ai->GetTransform().Rotation(), Quaternion::Identity());
    EXPECT_EQ(ai->stupidTime, 0);

    engine->Random().Seed(SkillFrameSeed());
    engine->Step();
    // MaybeUseSkill turns before it chooses a slot, so this holds whichever slot is picked.
    EXPECT_NEAR(Facing(self).x, 1, 1e-4f);  // turned to the player for the skill
    EXPECT_EQ(ai->GetTransform().Position(), Vector3{});
}

TEST_F(Chase, TheBestFittingSlotWinsTiesGoToTheEarlierAndSlotEAloneNeedsPower) {
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(R"([
        {"id": 10, "power": 3, "cdTimeMs": 1000, "distance": {"x": 0, "y": 6}},
        {"id": 11, "power": 3, "cdTimeMs": 1000, "distance": {"x": 0, "y": 6}},
        {"id": 12, "power": 0, "cdTimeMs": 1000, "distance": {"x": 0, "y": 6}},
        {"id": 13, "power": 2, "cdTimeMs": 1000, "distance": {"x": 0, "y": 6}}])"));
    struct Case {
        bool best;
        int e;
        const char* used;  // the slots whose cooldown started
    };
    // At about 3 units the four rows are in range. Q and W tie at power 3, so Q is used; slot E
    // alone is passed over with power 0 and used with power 2.
    const Case cases[] = {{true, 12, "Q"}, {false, 12, ""}, {false, 13, "E"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.best << " " << c.e);
        ActionAI2* ai = Chaser();
        ActionActor* self = ai->actionActor.Get();
        self->SkillID_Q = 10;
        self->SkillID_W = 11;
        self->SkillID_E = c.e;
        engine->Step();
        self->CurrentActionState(ActionActor::PostAttack);  // no walking draws before the skill's
        // Seeding comes after the first step, whose walking draws would otherwise use up the ones
        // searched for.
        engine->Random().Seed(SkillFrameSeed(c.best));
        engine->Step();
        std::string used;
        // A cast shows as a running cooldown, which is why the rows carry a `cdTimeMs`.
        for (auto [letter, cd] : {std::pair{"Q", self->CD_Q}, {"W", self->CD_W}, {"E", self->CD_E}})
            if (cd > 0) used += letter;
        EXPECT_EQ(used, c.used);
        platform::Scenes().Destroy(&ai->Object());
        engine->Step();
    }
}

}  // namespace
