/*
 * Exercises the generator, projectile and homing missile together with a real pool and referee.
 * The fixture supplies a small template pack and helpers that register fighters and fire bolts;
 * the tests then advance time and inspect the pooled copies. They cover the choice of targets,
 * reuse of copies, steering, cases where nothing is launched, and the single end of a missile's
 * flight.
 */
#include "game/fighters/Projectile.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/Homing.h"
#include "game/fighters/ProjectileGenerator.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/PoolManager.h"
#include "game/testing/FighterPacks.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/MotionTrail.h"

using platform::Quaternion;
using platform::Vector3;

namespace {

// Bolt is a complete projectile template, while Plain has no components and stands for a template
// that cannot be launched.
class Projectiles : public ::testing::Test {
protected:
    Projectiles()
        : packs({FighterPacks::Pack(
              "damagevolume", {},
              {FighterPacks::Template(
                   "Bolt", R"({"components": [{"type": "SphereCollider", "radius": 0.2, "isTrigger": true},
                 {"type": "RigidBody"}, {"type": "Projectile", "speed": 10, "chase": 30}]})"),
               FighterPacks::Template("Plain", "{}")})}) {
        // A pack that failed to load shows up here instead of as a puzzling missing template
        // later.
        EXPECT_EQ(packs.error, "");
        referee = platform::CreateObject("Arena")->AddComponent<ArenaReferee>();
        pool = platform::CreateObject("Pool")->AddComponent<PoolManager>();
    }

    // A fighter registered with the referee.
    ActionActor* Fighter(const std::string& name, int team, Vector3 at) {
        platform::SceneObject* o = platform::CreateObject(name);
        o->GetTransform().SetPosition(at);
        auto* fighter = o->AddComponent<ActionActor>();
        fighter->myTeam = team;
        auto* network = o->AddComponent<ArenaNetwork>();
        network->actionActorScript = fighter->HandleOf<ActionActor>();
        // Projectile::Init finds fighters through the referee's entries, so without this step the
        // fighter would never become a target.
        referee->RegisterActor(name, network);
        return fighter;
    }
    // Only sets the generator up. The test decides between Init, which respects the delay, and a
    // direct Generate.
    ProjectileGenerator* Generator(std::vector<float> degree, float delay, int team) {
        auto* g = platform::CreateObject("Volume")->AddComponent<ProjectileGenerator>();
        g->projectilePrefabName = "Bolt";
        g->degree = std::move(degree);
        g->delayTime = delay;
        g->posOffset = {0, 1, 0};
        g->sourceTeam = team;
        g->sourcePlayerName = "User1";
        return g;
    }
    // Lists every pooled copy of Bolt, including those no longer in use, so the size shows whether
    // a copy was reused or a new one was made.
    std::vector<Projectile*> Bolts() {
        std::vector<Projectile*> out;
        for (auto& copy : pool->PoolingObjects["Bolt"])
            out.push_back(copy->Object().GetComponent<Projectile>());
        return out;
    }
    // Valid only after the projectile's Init, because the target list has no value before that.
    std::vector<std::string> Targets(Projectile* p) {
        std::vector<std::string> names;
        for (auto& t : *p->targetList)
            names.push_back(t->Name());
        return names;
    }

    // Declared first, so it is built before the constructor body creates any objects.
    FighterPacks packs;
    ArenaReferee* referee = nullptr;
    PoolManager* pool = nullptr;
};

TEST_F(Projectiles, AGeneratorFiresItsFanAfterItsDelayAtEnemiesOnly) {
    // On the same team as the generator, so this fighter must be missing from the targets although
    // it is the nearest.
    Fighter("User1", 1, {0, 0, 20});
    Fighter("NPC7", 0, {0, 0, 30});
    Fighter("User2", 0, {0, 0, 40});
    ProjectileGenerator* g = Generator({-15, 0, 15}, 0.5f, 1);
    g->GetTransform().SetPosition({2, 0, 0});
    g->Init();
    // Just short of the 0.5 s delay; the further 0.1 s below brings the total to 0.55 s and past
    // it.
    packs.Seconds(0.45);
    EXPECT_TRUE(Bolts().empty());
    packs.Seconds(0.1);
    std::vector<Projectile*> bolts = Bolts();
    ASSERT_EQ(bolts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        Projectile* bolt = bolts[i];
        // For i = 0, 1 and 2 the angles are -15, 0 and 15, in the order the generator was given
        // them.
        Vector3 expected = Quaternion::Euler(0, -15.0f + 15.0f * i, 0) * Vector3::Forward();
        EXPECT_LT((bolt->GetTransform().Forward() - expected).SqrMagnitude(), 1e-6f) << i;
        EXPECT_EQ(bolt->sourceTeam, 1);
        EXPECT_EQ(bolt->sourcePlayerName, "User1");
        EXPECT_EQ(Targets(bolt), (std::vector<std::string>{"NPC7", "User2"}));
        EXPECT_FALSE(bolt->myRB->useGravity);
    }
}

TEST_F(Projectiles, AReusedCopyChasesOnlyTheNewFirersEnemies) {
    Fighter("A", 0, {0, 0, 20});
    Fighter("B", 1, {0, 0, 20});
    // Called directly, because with a delay of 0 Init would schedule nothing.
    Generator({0}, 0, 0)->Generate();
    ASSERT_EQ(Targets(Bolts()[0]), std::vector<std::string>{"B"});
    Bolts()[0]->Object().SetActive(false);
    // Together with the deactivation above, this puts the copy by hand into the state of one given
    // back, so the pool may hand it out again.
    pool->PoolingObjects["Bolt"][0]->IsDead = true;
    Generator({0}, 0, 1)->Generate();
    // Still one copy, so the second shot reused the first and its old target B had to be dropped.
    ASSERT_EQ(Bolts().size(), 1u);
    EXPECT_EQ(Targets(Bolts()[0]), std::vector<std::string>{"A"});
}

TEST_F(Projectiles, ABoltCurvesTowardsTheNearestEnemyAndFliesStraightWithoutOne) {
    // Fired before any fighter exists. Targets are collected at launch, so this bolt has none for
    // its whole flight.
    Generator({0}, 0, 0)->Generate();
    Projectile* straight = Bolts()[0];
    packs.Seconds(0.5);
    EXPECT_LT((straight->myRB->Velocity() - Vector3{0, 0, 10}).SqrMagnitude(), 1e-6f);
    EXPECT_NEAR(straight->GetTransform().Position().x, 0, 1e-4);

    Fighter("Far", 1, {-5, 0, 40});
    // The two enemies stand on opposite sides, so the direction of the push reveals which one was
    // chosen. The bolt starts at (0, 1, 0): the squared distance is 251 to Near and 1626 to Far.
    Fighter("Near", 1, {5, 0, 15});
    Generator({0}, 0, 0)->Generate();
    Projectile* chasing = Bolts()[1];
    packs.Seconds(0.3);
    EXPECT_GT(chasing->myRB->Velocity().x, 1) << "pushed right, towards the nearer enemy";
    // Steering changes the velocity and not the rotation.
    EXPECT_EQ(chasing->GetTransform().Forward(), Vector3::Forward()) << "its facing stays";
}

TEST_F(Projectiles, NothingIsFiredWithoutADelayOrATemplate) {
    // Two angles but a delay of 0, so Init leaves Generate unscheduled.
    Generator({0, 10}, 0, 0)->Init();
    packs.Seconds(0.5);
    EXPECT_TRUE(Bolts().empty());

    ProjectileGenerator* g = Generator({0}, 0, 0);
    g->projectilePrefabName = "Nothing";
    g->Generate();
    EXPECT_TRUE(packs.run.Log().Contains("Not Found Projectile Prefab : Nothing"));
    g->projectilePrefabName = "Plain";
    g->Generate();
    ASSERT_EQ(pool->PoolingObjects["Plain"].size(), 1u) << "taken from the pool all the same";
    // The generator's offset would have put it at (0, 1, 0); staying at the origin shows that it
    // was skipped before being placed.
    EXPECT_EQ(pool->PoolingObjects["Plain"][0]->GetTransform().Position(), Vector3{}) << "left unplaced";
}

// Counts the ends of the missiles it fired.
class Firer : public Actor {
public:
    std::vector<Vector3> ends;
    void OnHomingEnd(Vector3 pos) override { ends.push_back(pos); }
};

TEST_F(Projectiles, AHomingMissileEndsOnceAtItsTargetOrItsLifetime) {
    auto* owner = platform::CreateObject("Owner")->AddComponent<Firer>();
    owner->SetDPS(-1e9f);
    platform::Handle<Actor> firer = owner->HandleOf<Actor>();
    platform::SceneObject* far = platform::CreateObject("Far");
    far->GetTransform().SetPosition({0, 0, 100});
    auto missile = [&](platform::SceneObject* target, Vector3 at) {
        // Each call builds a new template, but under the same name, and the check further down
        // shows that an ended copy is still reused.
        auto plain = packs.run->Scenes().CreateTemplate("Missile");
        plain->AddComponent<platform::MotionTrail>();
        PoolingObject* copy = pool->GetObject(plain.get());
        copy->GetTransform().SetPosition(at);
        auto* homing = copy->Object().AddComponent<Homing>();
        homing->Owner = firer;
        homing->Target = target->GetHandle();
        return copy;
    };
    // At the default speed of 5.5, a target 100 away cannot be reached within 1 s, so only the
    // lifetime can end this flight.
    PoolingObject* slow = missile(far, {});
    packs.Seconds(0.9);
    EXPECT_TRUE(owner->ends.empty());
    // Brings the flight to 1.05 s, just past its lifetime.
    packs.Seconds(0.15);
    ASSERT_EQ(owner->ends.size(), 1u) << "the default lifetime of 1 s";
    EXPECT_TRUE(slow->IsDead);
    EXPECT_FALSE(slow->Object().ActiveSelf());
    auto* trail = slow->Object().GetComponent<platform::MotionTrail>();
    ASSERT_NE(trail, nullptr);
    // The trail must be empty when the copy goes back, or its old points would show on the next
    // flight.
    EXPECT_EQ(trail->Points().size(), 0u);
    // Extra time to show that a finished missile does not report a second end.
    packs.Seconds(0.5);
    EXPECT_EQ(owner->ends.size(), 1u);

    platform::SceneObject* near = platform::CreateObject("Near");
    // Well inside the arrival distance from the start, so this flight ends by reaching its target
    // and not by its lifetime.
    near->GetTransform().SetPosition({0, 0, 0.01f});
    PoolingObject* quick = missile(near, {});
    EXPECT_EQ(quick, slow) << "the pool hands the missile out again";
    packs.Frames(1);
    EXPECT_EQ(owner->ends.size(), 2u) << "within 0.2 of its target";

    // Its owner gone, a missile still ends and goes back.
    platform::Scenes().Destroy(&owner->Object());
    packs.Frames(1);
    PoolingObject* orphan = missile(far, {});
    packs.Seconds(1.1);
    // With the owner gone, End has nobody to tell but must still recycle the copy.
    EXPECT_TRUE(orphan->IsDead);
}

}  // namespace
