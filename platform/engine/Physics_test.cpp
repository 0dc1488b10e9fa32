/*
 * Drives character movers, colliders, triggers, rays and rigid bodies through a test engine and
 * checks positions, flags and messages. Each test gets its own engine, whose frame is one physics
 * step long, so Step and StepFrames count physics steps. A mover's Move acts at once, and rays see
 * moved colliders without a step; bodies and trigger messages advance with the engine. Trigger
 * messages come back through a global trace pointer, which the fixture aims at its own vector
 * while a test runs.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/engine/CharacterMover.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Frames as long as one physics step, so that every frame runs exactly one.
EngineOptions OneStepFrames() {
    EngineOptions o;
    // With another frame length a frame could run no step or several, and the sums below, such as
    // 50 frames making one second, would not hold.
    o.fixedStep = PhysicsWorld::kDefaultFixedDeltaTime;
    return o;
}

// A global because the engine creates the logging components itself and hands them no constructor
// arguments. It is null between tests, and Log then drops the message.
std::vector<std::string>* gTrace = nullptr;

// Writes "<object> Enter|Stay|Exit <other object>" for every trigger message it gets.
class TriggerLog : public Component {
public:
    // Messages are bound to handlers by these strings, so the methods may be named differently
    // from the messages.
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("WhenTriggerEntered", &TriggerLog::Enter);
        ops.Add("WhenTriggerStays", &TriggerLog::Stay);
        ops.Add("WhenTriggerLeft", &TriggerLog::Exit);
    }
    // Off by default because a stay repeats on each step of an overlap; only ZoneA switches it on,
    // to have its stays counted.
    bool logStays = false;
    void Enter(Collider* other) { Log("Enter", other); }
    void Stay(Collider* other) {
        if (logStays) Log("Stay", other);
    }
    void Exit(Collider* other) { Log("Exit", other); }

private:
    void Log(const char* what, Collider* other) {
        // The receiver comes first, so one contact heard by both sides gives two different lines,
        // such as "ZoneA Enter Hero" and "Hero Enter ZoneA".
        if (gTrace) gTrace->push_back(Name() + " " + what + " " + (other ? other->Name() : "?"));
    }
};

// The position is the centre and the size is the full length of each edge: a ground 1 high centred
// at y = -0.5 has its top at y = 0.
BoxCollider* Box(const std::string& name, Vector3 at, Vector3 size) {
    auto* c = CreateObject(name)->AddComponent<BoxCollider>();
    c->GetTransform().SetPosition(at);
    c->size = size;
    return c;
}

// With the centre 1 above the object and a height of 2, the capsule spans y to y + 2, so the
// object's position is at the feet. It reaches 0.5 sideways.
CharacterMover* Mover(const std::string& name, Vector3 at) {
    auto* m = CreateObject(name)->AddComponent<CharacterMover>();
    m->GetTransform().SetPosition(at);
    m->center = {0, 1, 0};
    m->radius = 0.5f;
    m->height = 2;
    return m;
}

class PhysicsTest : public ::testing::Test {
protected:
    TestEngine engine{OneStepFrames()};
    std::vector<std::string> trace;
    void SetUp() override { gTrace = &trace; }
    // Runs before the members are destroyed. The trace goes before the engine, so a message sent
    // during engine shutdown must find a null pointer, not a dead vector.
    void TearDown() override { gTrace = nullptr; }
};

TEST_F(PhysicsTest, MoverStopsAtAWallAndSlidesAlongIt) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("Wall", {5.5f, 1.5f, 0}, {1, 3, 20});  // face at x = 5
    CharacterMover* mover = Mover("Hero", {0, 0, 0});

    // Straight at the wall: stops with the capsule's side against the face.
    for (int i = 0; i < 20; ++i)
        mover->Move({0.5f, 0, 0});
    Vector3 p = mover->GetTransform().Position();
    // Twenty moves ask for 10 units, but the face at 5 less the radius 0.5 leaves 4.5.
    EXPECT_NEAR(p.x, 4.5f, 0.02f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_TRUE(mover->LastCollisionFlags() & CollisionSides);

    // Into the wall at 45 degrees: the part along the wall goes on, the part into it does not.
    int flags = mover->Move({1, 0, 1});
    p = mover->GetTransform().Position();
    EXPECT_TRUE(flags & CollisionSides);
    EXPECT_NEAR(p.x, 4.5f, 0.02f);
    EXPECT_NEAR(p.z, 1, 0.02f);

    // Away from it: free again.
    EXPECT_EQ(mover->Move({-1, 0, 0}), CollisionNone);
    EXPECT_NEAR(mover->GetTransform().Position().x, 3.5f, 0.02f);

    // Falling onto the ground: stands on it, grounded.
    mover->GetTransform().SetPosition({0, 2, 0});
    flags = mover->Move({0, -5, 0});
    EXPECT_TRUE(flags & CollisionBelow);
    EXPECT_TRUE(mover->IsGrounded());
    // The move asks for y = 2 - 5 = -3; the ground's top at 0 stops the feet there.
    EXPECT_NEAR(mover->GetTransform().Position().y, 0, 0.02f);
}

TEST_F(PhysicsTest, MoverStepsOntoLowLedgesNotHighOnesAndTreatsSteepSlopesAsWalls) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("Kerb", {3, 0.1f, 0}, {2, 0.2f, 10});  // 0.2 high, from x = 2
    Box("Block", {3, 0.5f, 5}, {2, 1, 2});     // 1 high, from x = 2
    CharacterMover* low = Mover("Low", {0, 0, 0});
    CharacterMover* high = Mover("High", {0, 0, 5});
    // The step offset 0.3 lies between the kerb's 0.2 and the block's 1, so one can be climbed and
    // the other cannot.
    low->stepOffset = high->stepOffset = 0.3f;
    for (int i = 0; i < 10; ++i) {
        // The small downward part presses the mover onto whatever it stands on, so the height
        // checked below is that of the surface.
        low->Move({0.3f, -0.1f, 0});
        high->Move({0.3f, -0.1f, 0});
    }
    // Ten moves ask for x = 3. Beyond 2.5 the whole capsule, 0.5 to each side, is past the kerb's
    // edge at 2.
    EXPECT_GT(low->GetTransform().Position().x, 2.5f);
    EXPECT_NEAR(low->GetTransform().Position().y, 0.2f, 0.03f);
    // The block's face at 2 less the radius 0.5.
    EXPECT_NEAR(high->GetTransform().Position().x, 1.5f, 0.03f);

    // A 60-degree ramp with a 45-degree limit: walking up it gains no height.
    auto* ramp = Box("Ramp", {0, 0, -6}, {4, 0.2f, 20});
    // Turned about z, the box rises towards +x. Its centre is at ground level, so its lower half
    // is buried and the mover meets the slope itself, not the end of the box.
    ramp->GetTransform().SetRotation(Quaternion::Euler(0, 0, 60));
    CharacterMover* climber = Mover("Climber", {-3, 0, -6});
    // Without stepping, the slope is the only way to gain height, so the check tests the slope
    // limit alone.
    climber->stepOffset = 0;
    // Twenty moves of 0.2 ask for x = -3 + 4 = 1, well past the place near x = 0 where the ramp
    // leaves the ground.
    for (int i = 0; i < 20; ++i)
        climber->Move({0.2f, 0, 0});
    EXPECT_LT(climber->GetTransform().Position().y, 0.05f);
}

TEST_F(PhysicsTest, SwitchedOffMoverNeitherMovesNorBlocks) {
    CharacterMover* a = Mover("A", {0, 0, 0});
    CharacterMover* b = Mover("B", {3, 0, 0});
    for (int i = 0; i < 10; ++i)
        a->Move({0.5f, 0, 0});
    // Ten moves ask for x = 5, but the centres must stay 0.5 + 0.5 = 1 apart, so A stops at 3 - 1.
    EXPECT_NEAR(a->GetTransform().Position().x, 2, 0.02f);  // capsules touch

    b->SetEnabled(false);
    EXPECT_EQ(b->Move({1, 0, 0}), CollisionNone);
    EXPECT_EQ(b->GetTransform().Position().x, 3);
    for (int i = 0; i < 4; ++i)
        a->Move({0.5f, 0, 0});
    // Four moves of 0.5 carry A from 2 to 4, straight through B's place at 3.
    EXPECT_NEAR(a->GetTransform().Position().x, 4, 0.01f);
}

TEST_F(PhysicsTest, MoverPutIntoAWallOrAnotherMoverIsPushedOutOnItsNextMove) {
    Box("Wall", {5.5f, 1.5f, 0}, {1, 3, 20});  // face at x = 5
    CharacterMover* a = Mover("A", {0, 0, 0});
    CharacterMover* b = Mover("B", {5, 0, 3});
    b->GetTransform().SetPosition({4.8f, 0, 3});  // 0.3 into the wall
    // The centres are 0.8 apart in x and 0.4 in z, about 0.89 in all, where two radii of 0.5 need
    // 1.
    a->GetTransform().SetPosition({4, 0, 3.4f});  // and deep into B
    // The moves are tiny so that nearly all displacement comes from the push out of the overlap. A
    // moves again after B because B, leaving the wall towards -x, can come closer to A.
    a->Move({0, 0, 0.01f});
    b->Move({0, 0, 0.01f});
    a->Move({0, 0, 0.01f});
    Vector3 pa = a->GetTransform().Position(), pb = b->GetTransform().Position();
    EXPECT_LT(pb.x, 4.5f + 0.01f);
    EXPECT_GT(Vector3::Distance(pa, pb), 1 - 0.01f);
    // Free again: walking along the wall works.
    EXPECT_EQ(b->Move({0, 0, -1}) & CollisionSides, 0);
    EXPECT_NEAR(b->GetTransform().Position().z, pb.z - 1, 0.02f);
}

TEST_F(PhysicsTest, TriggersReportEnterStayAndExitInOrder) {
    auto* zoneA = CreateObject("ZoneA")->AddComponent<SphereCollider>();
    zoneA->isTrigger = true;
    // The centre is at y = 1, level with the straight part of the hero's capsule, so the reach
    // along x is the plain sum of the radii: 3 - 1.5 to 3 + 1.5.
    zoneA->radius = 1;
    zoneA->GetTransform().SetPosition({3, 1, 0});
    zoneA->Object().AddComponent<TriggerLog>()->logStays = true;
    auto* zoneB = CreateObject("ZoneB")->AddComponent<BoxCollider>();
    zoneB->isTrigger = true;
    zoneB->size = {1, 1, 3};
    zoneB->GetTransform().SetPosition({6, 1, 0});
    zoneB->Object().AddComponent<TriggerLog>();
    // A static collider inside a static trigger reports nothing: neither moves.
    Box("Post", {6, 1, 1.2f}, {0.2f, 0.2f, 0.2f});

    CharacterMover* hero = Mover("Hero", {0, 0, 0});
    hero->Object().AddComponent<TriggerLog>();
    for (int i = 0; i < 40; ++i) {
        hero->Move({0.25f, 0, 0});
        // The step comes after the move, so each position is seen by exactly one trigger update.
        engine->Step();
    }
    // In A (radius 1 + 0.5) from x = 1.5 to 4.5, touching included; in B from 5 to 7.
    std::vector<std::string> expected = {"ZoneA Enter Hero", "Hero Enter ZoneA"};
    // After move k the hero is at 0.25 k. Move 6 (x = 1.5) enters, moves 7 to 18 (x = 4.5) stay,
    // which makes 12, and move 19 leaves.
    expected.insert(expected.end(), 12, "ZoneA Stay Hero");
    // ZoneB is entered at move 20 (x = 5) and left at move 29 (x = 7.25). Its stays are not
    // logged. In each pair the zone's line comes before the hero's.
    for (const char* line : {"ZoneA Exit Hero", "Hero Exit ZoneA", "ZoneB Enter Hero", "Hero Enter ZoneB",
                             "ZoneB Exit Hero", "Hero Exit ZoneB"})
        expected.push_back(line);
    EXPECT_EQ(trace, expected);
    // A pair is forgotten once its exit has been sent, so none is left after the hero has passed
    // both zones.
    EXPECT_EQ(engine->Find<PhysicsWorld>()->TriggerPairCount(), 0);
}

TEST_F(PhysicsTest, DisablingAColliderInsideATriggerEndsThePairWithoutExit) {
    auto* zone = CreateObject("Zone")->AddComponent<SphereCollider>();
    zone->isTrigger = true;
    zone->radius = 2;
    zone->Object().AddComponent<TriggerLog>();
    CharacterMover* hero = Mover("Hero", {0, -1, 0});
    engine->Step();
    // The hero carries no log here, so only the zone's side of the pair is written.
    ASSERT_EQ(trace, std::vector<std::string>({"Zone Enter Hero"}));
    hero->SetEnabled(false);
    engine->StepFrames(3);
    // Disabling drops the pair silently, so a listener cannot count on one exit for each enter.
    EXPECT_EQ(trace.size(), 1u);
    hero->SetEnabled(true);
    engine->Step();
    // Enabling again makes a new pair although the hero never moved: a second enter with no exit
    // between.
    EXPECT_EQ(trace, std::vector<std::string>({"Zone Enter Hero", "Zone Enter Hero"}));
}

TEST_F(PhysicsTest, RaycastsHonourTheLayerMaskAndReportEveryHit) {
    auto* near = Box("Near", {0, 0, 3}, {2, 2, 1});  // face at z = 2.5
    auto* far = Box("Far", {0, 0, 8}, {2, 2, 1});    // face at z = 7.5
    auto* zone = Box("Zone", {0, 0, 5}, {2, 2, 1});  // a trigger, face at z = 4.5
    zone->isTrigger = true;
    near->Object().SetLayer(9);
    far->Object().SetLayer(10);
    zone->Object().SetLayer(10);
    Ray ray{{0, 0, 0}, {0, 0, 1}};

    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 2.5f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

    // The mask skips Near on layer 9, and triggers count by default, so Zone at 4.5 comes before
    // Far at 7.5.
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Layers::MaskOf(10)));
    EXPECT_EQ(hit.collider, zone);
    // The last argument leaves triggers out, so the ray passes through Zone.
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Layers::MaskOf(10), false));
    EXPECT_EQ(hit.collider, far);
    EXPECT_NEAR(hit.distance, 7.5f, 0.01f);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 7, Layers::MaskOf(10), false));  // too short
    EXPECT_FALSE(Physics::Raycast(ray, hit, Physics::kInfinity, Layers::MaskOf(11)));
    near->Object().SetLayer(2);  // "Ignore Raycast" is outside the default mask
    EXPECT_EQ(Physics::Raycast(ray, hit) ? hit.collider : nullptr, zone);

    auto all = Physics::RaycastAll(ray, Physics::kInfinity, Layers::Everything());
    // The mask of everything takes in layer 2 as well, so Near is back. The hits are expected
    // sorted by distance, nearest first.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, zone);
    EXPECT_EQ(all[2].collider, far);
    EXPECT_NEAR(all[1].distance, 4.5f, 0.01f);

    // A moved collider is met where it now is.
    far->GetTransform().SetPosition({0, 0, 20});
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Layers::MaskOf(10), false));
    // No step runs after the move; the query itself sees the new place, with its face at 20 - 0.5.
    EXPECT_NEAR(hit.distance, 19.5f, 0.01f);
    // A zero direction or distance meets nothing.
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit));
    EXPECT_FALSE(Physics::Raycast(ray, hit, 0));
}

TEST_F(PhysicsTest, ProjectileBodyFliesAtItsVelocityWithGravityOff) {
    auto* shot = CreateObject("Shot")->AddComponent<SphereCollider>();
    shot->isTrigger = true;
    shot->radius = 0.2f;
    auto* body = shot->Object().AddComponent<RigidBody>();
    body->useGravity = false;
    body->SetVelocity({0, 0, 10});
    // This body has no collider: gravity and velocity work on a body alone.
    auto* dropped = CreateObject("Dropped")->AddComponent<RigidBody>();
    dropped->GetTransform().SetPosition({5, 0, 0});

    engine->StepFrames(50);  // one second
    Vector3 p = shot->GetTransform().Position();
    // 50 steps of 0.02 s at speed 10 make 10 units.
    EXPECT_NEAR(p.z, 10, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(body->Velocity().z, 10, 1e-4f);
    // With gravity: v = g t, and the fall of semi-implicit Euler over 50 steps.
    EXPECT_NEAR(dropped->Velocity().y, -9.81f, 1e-3f);
    // The velocity is updated before the position, so step k falls 9.81 * 0.02 * 0.02 * k. The sum
    // of 1 to 50 is 1275, which gives about 5.003, a little more than the 4.905 of the exact
    // formula.
    EXPECT_NEAR(dropped->GetTransform().Position().y, -9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);

    // A sideways acceleration is the same for any mass.
    auto* heavy = CreateObject("Heavy")->AddComponent<RigidBody>();
    heavy->useGravity = false;
    heavy->mass = 50;
    heavy->Object().AddComponent<SphereCollider>();
    for (int i = 0; i < 50; ++i) {
        // A force lasts for one step, so it is given again before each one: 50 * 3 * 0.02 = 3. If
        // it stayed in effect, the speed would come out far higher.
        body->AddForce({3, 0, 0}, ForceMode::Acceleration);
        heavy->AddForce({3, 0, 0}, ForceMode::Acceleration);
        engine->Step();
    }
    EXPECT_NEAR(body->Velocity().x, 3, 1e-3f);
    EXPECT_NEAR(heavy->Velocity().x, 3, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndMakesItsCollidersMove) {
    // A static trigger and a collider on a kinematic body: the body makes the pair count.
    auto* zone = CreateObject("Zone")->AddComponent<SphereCollider>();
    zone->isTrigger = true;
    zone->Object().AddComponent<TriggerLog>();
    auto* npc = CreateObject("Npc");
    npc->AddComponent<CapsuleCollider>();
    auto* body = npc->AddComponent<RigidBody>();
    body->isKinematic = true;
    npc->GetTransform().SetPosition({5, 0, 0});
    engine->StepFrames(5);
    // Gravity was left at its default, yet the position is unchanged: a kinematic body is placed
    // by its transform alone.
    EXPECT_EQ(npc->GetTransform().Position(), Vector3(5, 0, 0));
    EXPECT_TRUE(trace.empty());
    npc->GetTransform().SetPosition({0.5f, 0, 0});
    engine->Step();
    EXPECT_EQ(trace, std::vector<std::string>({"Zone Enter Npc"}));
    // Rays meet the carried collider.
    RayHit hit;
    // Triggers are left out because the zone lies around the origin and overlaps the collider that
    // the ray is meant to find.
    ASSERT_TRUE(Physics::Raycast({{-5, 0, 0}, {1, 0, 0}}, hit, 20, Layers::Everything(), false));
    EXPECT_EQ(&hit.collider->Object(), npc);
}

TEST_F(PhysicsTest, NumbersThatAreNotNumbersMoveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    CharacterMover* m = Mover("M", {1, 0, 0});
    EXPECT_EQ(m->Move({nan, 0, 0}), CollisionNone);
    EXPECT_EQ(m->GetTransform().Position(), Vector3(1, 0, 0));
    auto* body = CreateObject("Body")->AddComponent<RigidBody>();
    body->useGravity = false;
    body->SetVelocity({1, 0, 0});
    // The bad value is refused as a whole and the earlier velocity (1, 0, 0) stays in force.
    body->SetVelocity({nan, 0, 0});
    body->AddForce({0, nan, 0}, ForceMode::Impulse);
    auto* post = Box("Post", {0, 0, 5}, {1, 1, 1});
    engine->Step();
    post->GetTransform().SetPosition({nan, 0, 0});  // stays in the world where it was
    engine->StepFrames(9);
    // One step and then nine more make 10 * 0.02 s at speed 1, which is 0.2.
    EXPECT_NEAR(body->GetTransform().Position().x, 0.2f, 1e-4f);
    RayHit hit;
    EXPECT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 10, Layers::Everything()));
    EXPECT_FALSE(Physics::Raycast({{nan, 0, 0}, {0, 0, 1}}, hit));
}

TEST_F(PhysicsTest, TemplateCopiesJoinTheWorldWithTheirSettings) {
    auto shot = Scenes().CreateTemplate("Shot");
    auto* sphere = shot->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;
    auto* body = shot->AddComponent<RigidBody>();
    body->useGravity = false;
    body->SetVelocity({0, 0, 5});
    // A template's colliders stay out of the world, so it can be set up without being hit or
    // simulated; only its copies join.
    EXPECT_FALSE(sphere->IsInWorld());
    SceneObject* a = Scenes().CloneObject(*shot, {0, 0, 10}, Quaternion::Identity());
    SceneObject* b = Scenes().CloneObject(*shot, {3, 0, 10}, Quaternion::Identity());
    ASSERT_TRUE(a->GetComponent<SphereCollider>()->IsInWorld());
    EXPECT_EQ(a->GetComponent<SphereCollider>()->radius, 0.5f);
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast({{3, 0, 0}, {0, 0, 1}}, hit, 20, Layers::Everything()));
    // The ray runs along x = 3, where only the second copy stands; the first is 3 units to the
    // side.
    EXPECT_EQ(&hit.collider->Object(), b);
    engine->StepFrames(50);
    // The velocity set on the template was copied too: 10 + 50 * 0.02 * 5 = 15.
    EXPECT_NEAR(a->GetTransform().Position().z, 15, 1e-3f);
    EXPECT_FALSE(sphere->IsInWorld());
}

TEST_F(PhysicsTest, SameInputsGiveTheSameResult) {
    auto run = [] {
        // Each run has an engine of its own, so nothing left by the first can affect the second.
        TestEngine e{OneStepFrames()};
        Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        auto* ball = CreateObject("Ball")->AddComponent<SphereCollider>();
        ball->GetTransform().SetPosition({0, 3, 0});
        auto* body = ball->Object().AddComponent<RigidBody>();
        body->SetVelocity({2, 0, 1});
        CharacterMover* m = Mover("M", {3, 0, 0});
        // 120 steps last 2.4 s. A fall from 3 takes under 0.8 s, so the comparison covers ground
        // contact as well as free flight.
        for (int i = 0; i < 120; ++i) {
            m->Move({0.05f, -0.1f, 0.03f});
            e->Step();
        }
        return std::vector<Vector3>{ball->GetTransform().Position(), m->GetTransform().Position()};
    };
    EXPECT_EQ(run(), run());
}

TEST_F(PhysicsTest, CollidersScaleWithTheirObjectAndReportBounds) {
    auto* capsule = CreateObject("C")->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 2;
    capsule->GetTransform().SetLocalScale({2, 1, 1});
    Bounds b = capsule->GetBounds();
    // The radius follows the x scale, 0.5 * 2 = 1, while half the height stays 1. The capsule is
    // now as wide as it is tall, which is why turning it below leaves the extents as they are.
    EXPECT_NEAR(b.extents.x, 1, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1, 1e-5f);
    capsule->GetTransform().SetRotation(Quaternion::Euler(0, 0, 90));
    b = capsule->GetBounds();
    EXPECT_NEAR(b.extents.x, 1, 1e-5f);  // lying on its side: 1 (length), radius 1 across
    EXPECT_NEAR(b.Size().y, 2, 1e-5f);

    CharacterMover* mover = Mover("M", {1, 0, 0});
    b = mover->GetBounds();
    EXPECT_NEAR(b.center.y, 1, 1e-5f);
    EXPECT_NEAR(b.Size().x, 1, 1e-5f);
    EXPECT_NEAR(b.Max().y, 2, 1e-5f);

    auto* box = Box("B", {0, 0, 10}, {1, 1, 1});
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 20, Layers::Everything()));
    // The ray starts inside the capsule at the origin and does not report it; the first hit is the
    // box face at 10 - 0.5.
    EXPECT_NEAR(hit.distance, 9.5f, 0.01f);
    box->GetTransform().SetLocalScale({1, 1, 4});
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 20, Layers::Everything()));
    // Scaled by 4 the box reaches 2 from its centre, so the face is at 8, again without a step.
    EXPECT_NEAR(hit.distance, 8, 0.01f);
}

}  // namespace
