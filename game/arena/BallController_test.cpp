/*
 * Drives the ball with scripted keys in a small physics world and checks its facing, rolling and
 * jumping. Each test builds its own BallWorld, whose constructor already runs half a second so
 * that the controller has started and the ball has met the ground. Tests then press keys, step the
 * engine and read the ball, its body and the carrier.
 */
#include "game/arena/BallController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::KeyId;
using platform::Vector3;

// A ball of radius 0.5 with a rigid body over a ground slab on its own layer, and the camera carrier.
struct BallWorld {
    explicit BallWorld(float height = 0.5f) {
        const int groundLayer = engine->Single<platform::Layers>().Define("Ground");
        platform::SceneObject* ground = platform::CreateObject("Ground");
        ground->SetLayer(groundLayer);
        // The slab is 1 thick and centred at -0.5, so its top lies at 0 and a ball of radius 0.5
        // rests at the default height of 0.5.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<platform::BoxCollider>()->size = {100, 1, 100};
        platform::SceneObject* sphere = platform::CreateObject("Ball");
        sphere->GetTransform().SetPosition({0, height, 0});
        sphere->AddComponent<platform::SphereCollider>()->radius = 0.5f;
        body = sphere->AddComponent<platform::RigidBody>();
        ball = sphere->AddComponent<BallController>();
        ball->parent = platform::CreateObject("Carrier")->GetHandle();
        ball->layerMask = platform::Layers::MaskOf(groundLayer);
        engine->StepSeconds(0.5);
    }
    // The controller reacts to the key's release, so it is the second step that turns the facing
    // or asks for the jump.
    void Tap(KeyId key) {
        platform::Input::Script().PressKey(key);
        engine->Step();
        platform::Input::Script().ReleaseKey(key);
        engine->Step();
    }

    platform::testing::TestEngine engine;
    platform::RigidBody* body = nullptr;
    BallController* ball = nullptr;
};

bool Near(Vector3 a, Vector3 b) {
    // Rotations leave small rounding errors, so vectors are compared by distance.
    return (a - b).Magnitude() < 1e-3f;
}

TEST(DemoBall, QAndETurnTheFacingByAQuarterEach) {
    BallWorld world;
    ASSERT_TRUE(Near(world.ball->forwardVector, {0, 0, 1}));
    world.Tap(KeyId::Q);
    EXPECT_TRUE(Near(world.ball->forwardVector, {-1, 0, 0}));
    EXPECT_TRUE(Near(world.ball->parent->GetTransform().Forward(), {-1, 0, 0}));
    world.Tap(KeyId::E);
    EXPECT_TRUE(Near(world.ball->forwardVector, {0, 0, 1})) << "Q then E leaves it as it was";
}

TEST(DemoBall, ItRollsAlongTheAxesAndJumpsOnlyFromTheGround) {
    BallWorld world;
    world.ball->speed = 5;  // stays on the slab
    EXPECT_TRUE(world.ball->grounded);
    platform::Input::Script().PressKey(KeyId::UpArrow);
    world.engine->StepSeconds(1);
    platform::Input::Script().ReleaseKey(KeyId::UpArrow);
    world.engine->Step();
    EXPECT_GT(std::abs(world.ball->GetTransform().Position().z), 0.5f) << "pushed along the vertical axis";
    EXPECT_TRUE(Near(world.ball->parent->GetTransform().Position(), world.ball->GetTransform().Position()));

    world.Tap(KeyId::Space);
    world.engine->StepSeconds(0.1);
    // A resting ball's centre is at 0.5, so anything above 0.6 has left the ground.
    EXPECT_GT(world.ball->GetTransform().Position().y, 0.6f) << "a jump from the ground";

}

TEST(DemoBall, AJumpAskedInMidAirIsDropped) {
    // From 20 up, the short fall before the check leaves the ground far beyond the 0.6 ray.
    BallWorld high(20);
    high.Tap(KeyId::Space);
    EXPECT_FALSE(high.ball->grounded);
    EXPECT_FALSE(high.ball->inputJump);
    EXPECT_LT(high.body->Velocity().y, 0) << "still falling";
}

}  // namespace
