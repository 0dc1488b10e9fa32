#include <gtest/gtest.h>

#include <cmath>

#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "platform/engine/Collider.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using platform::SceneObject;
using platform::Vector3;
using platform::testing::TestEngine;
using Flocking = ActionAI::Flocking;

namespace {

// A fighter of the team whose radius (its collider's width along x) is `radius`, joined to the list.
SceneObject* Member(const char* name, int team, Vector3 at, float radius = 1, SceneObject* parent = nullptr) {
    SceneObject* o = platform::CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(at);
    o->AddComponent<ActionActor>()->myTeam = team;
    if (radius > 0) o->AddComponent<platform::SphereCollider>()->radius = radius / 2;
    Flocking::instance().Add(o);
    return o;
}

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Flocking, TeamMatesPushApartHarderTheNearerTheyAre) {
    TestEngine engine;
    SceneObject* me = Member("Me", 1, {0, 0, 0});
    Member("Mate", 1, {1.5f, 0, 0});
    Member("Foe", 2, {0, 0, 0.2f});  // of the other side: never counts, however close
    // (1 + 1 - 1.5) * 5 / (1 - 1 - 1) = -2.5, away from the mate.
    ExpectNear(Flocking::instance().GetSeparationAcc(me), {-2.5f, 0, 0});

    Member("Mate2", 1, {0, 0, -1});  // (2 - 1) * 5 / -1 = -5 along -z: a push towards +z
    ExpectNear(Flocking::instance().GetSeparationAcc(me), {-2.5f, 0, 5});
}

TEST(Flocking, EdgeNeighboursAddNothingAndTheResultStaysLevelAndFinite) {
    TestEngine engine;
    SceneObject* me = Member("Me", 1, {0, 0, 0});
    Member("AtTheEdge", 1, {2, 0, 0});  // exactly ro + maxDistance away
    Member("SameSpot", 1, {0, 0, 0});   // no direction
    SceneObject* bare = platform::CreateObject("NoFighter");
    bare->GetTransform().SetPosition({0.5f, 0, 0});
    bare->AddComponent<platform::SphereCollider>();
    Flocking::instance().Add(bare);
    ExpectNear(Flocking::instance().GetSeparationAcc(me), {0, 0, 0});

    Member("Above", 1, {0, 1, 1});  // the push has a vertical part, which is dropped
    Vector3 acc = Flocking::instance().GetSeparationAcc(me);
    EXPECT_EQ(acc.y, 0);
    EXPECT_LT(acc.z, 0);
}

TEST(Flocking, RadiiThatAddUpToTheReachSkipTheNeighbour) {
    TestEngine engine;
    SceneObject* me = Member("Me", 1, {0, 0, 0}, 0.5f);
    Member("Half", 1, {0.5f, 0, 0}, 0.5f);  // 1 - 0.5 - 0.5 = 0 would divide by zero
    Member("Small", 1, {0, 0, 0.5f}, 0.25f);
    Vector3 acc = Flocking::instance().GetSeparationAcc(me);
    EXPECT_TRUE(std::isfinite(acc.x) && std::isfinite(acc.z));
    EXPECT_EQ(acc.x, 0);
    // Small radii sum below the reach: the same formula pulls towards the neighbour.
    EXPECT_NEAR(acc.z, (0.25f + 1 - 0.5f) * 5 / (1 - 0.25f - 0.5f), 1e-4f);
}

TEST(Flocking, MeasuresWorldPositions) {
    TestEngine engine;
    SceneObject* left = platform::CreateObject("Left");
    SceneObject* right = platform::CreateObject("Right");
    right->GetTransform().SetPosition({10, 0, 0});
    SceneObject* me = Member("Me", 1, {0, 0, 0}, 1, left);
    Member("Mate", 1, {0.5f, 0, 0}, 1, right);  // close in local terms, 10.5 away in the world
    ExpectNear(Flocking::instance().GetSeparationAcc(me), {0, 0, 0});

    right->GetTransform().SetPosition({1, 0, 0});  // 1.5 away in the world
    ExpectNear(Flocking::instance().GetSeparationAcc(me), {-2.5f, 0, 0});
}

TEST(Flocking, WithoutAColliderTheRadiusIsZeroAndWarned) {
    TestEngine engine;
    SceneObject* bare = Member("Bare", 1, {0, 0, 0}, 0);
    EXPECT_EQ(Flocking::instance().GetRadius(bare), 0);
    EXPECT_TRUE(
        engine.Log().Contains(platform::LogLevel::Warning, "Flocking:GetSeparationVec collider == null"));
    SceneObject* scaled = Member("Scaled", 1, {0, 0, 0}, 1);
    scaled->GetTransform().SetLocalScale({2, 1, 1});
    // The world box already grows with the scale; the local scale counts once more.
    EXPECT_NEAR(Flocking::instance().GetRadius(scaled), 4, 1e-4f);
}

TEST(Flocking, AddKeepsDuplicatesAndRemoveTakesTheFirst) {
    TestEngine engine;
    Flocking& f = Flocking::instance();
    SceneObject* a = platform::CreateObject("A");
    SceneObject* b = platform::CreateObject("B");
    f.Add(a);
    f.Add(b);
    f.Add(a);
    f.Remove(platform::CreateObject("Stranger"));
    EXPECT_EQ(f.objects, (std::vector<SceneObject*>{a, b, a}));
    f.Remove(a);
    EXPECT_EQ(f.objects, (std::vector<SceneObject*>{b, a}));
    f.Remove(a);
    EXPECT_EQ(f.objects, (std::vector<SceneObject*>{b}));
}

TEST(Flocking, SteeringBlendsTheSeparationNeverOutweighingTheWalk) {
    struct Case {
        Vector3 dir, sep, expected;
    };
    const Case cases[] = {
        {{4, 0, 0}, {0, 0, 0}, {1, 0, 0}},                               // nobody near: along dir
        {{1, 0, 0}, {0, 0, 1}, Vector3{1, 0, 1} / std::sqrt(2.0f)},      // r = 1: added whole
        {{1, 0, 0}, {0, 0, 2}, Vector3{1, 0, 0.5f} / std::sqrt(1.25f)},  // r = 4: a quarter of it
        {{0, 0, 0}, {0, 0, 3}, {0, 0, 0}},                               // no walk, no steering
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 0}},                              // cancelled out: stays zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir.x << "," << c.sep.z);
        ExpectNear(Flocking::Steer(c.dir, c.sep), c.expected);
    }
}

}  // namespace
