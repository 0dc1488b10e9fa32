/*
 * Steps a test engine frame by frame and checks the controller's movement, jumping and camera
 * reports. The fixture builds a flat ground and lets the hero settle on it, so the tests start
 * from standing. Intent comes from the setters, or from scripted key presses in the test that
 * turns readsInput on.
 */
#include <gtest/gtest.h>

#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ThirdPersonController.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class ThirdPersonControllerTest : public ::testing::Test {
protected:
    TestEngine engine;
    ThirdPersonController* hero = nullptr;

    void SetUp() override {
        auto* ground = CreateObject("Ground")->AddComponent<BoxCollider>();
        ground->size = {100, 1, 100};
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height the tests
        // expect the hero to stand at.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        auto* o = CreateObject("Hero");
        o->GetTransform().SetPosition({0, 0.5f, 0});
        // The controller takes a mover it finds on its object, so this one, with its own centre,
        // is the one used.
        auto* mover = o->AddComponent<CharacterMover>();
        mover->center = {0, 1, 0};
        hero = o->AddComponent<ThirdPersonController>();
        hero->readsInput = false;
        engine->StepFrames(30);  // falls onto the ground
    }
    Vector3 Position() { return hero->GetTransform().Position(); }
};

TEST_F(ThirdPersonControllerTest, WalksJumpsAndReportsWhatTheCameraNeeds) {
    ASSERT_TRUE(hero->IsGrounded());
    EXPECT_NEAR(Position().y, 0, 0.02f);
    // The timer adds up only while grounded, so it shows that the hero has stood for a while.
    EXPECT_GT(hero->LockCameraTimer(), 0.2f);
    EXPECT_EQ(hero->Mover(), hero->Object().GetComponent<CharacterMover>());
    EXPECT_NEAR(hero->Mover()->GetBounds().Max().y, Position().y + 2, 1e-4f);

    // Starting to walk locks the camera for a moment; the walk eases up to walking speed.
    hero->SetMoveInput({0, 1});
    engine->Step();
    EXPECT_TRUE(hero->IsMoving());
    EXPECT_LT(hero->LockCameraTimer(), 0.02f);
    engine->StepSeconds(1);
    // One second is less than trotAfterSeconds, so the target is still the walking speed.
    EXPECT_NEAR(hero->Speed(), hero->walkSpeed, 0.01f);
    EXPECT_GT(Position().z, 1.5f);
    EXPECT_NEAR(Position().x, 0, 1e-4f);
    EXPECT_FALSE(hero->IsMovingBackwards());

    // Turning on the move goes at rotateSpeed: a quarter turn takes 90 / 500 s.
    hero->SetMoveInput({1, 0});
    // The speed is above 0.9 of walking speed, so the direction turns gradually; one step leaves
    // it between z and x.
    engine->Step();
    Vector3 d = hero->Direction();
    EXPECT_GT(d.x, 0.1f);
    EXPECT_GT(d.z, 0.1f);
    // The quarter turn needs 0.18 s, so 0.2 s completes it.
    engine->StepSeconds(0.2);
    EXPECT_NEAR(hero->Direction().x, 1, 1e-3f);
    EXPECT_NEAR(hero->GetTransform().Forward().x, 1, 1e-3f);

    // Backwards input.
    hero->SetMoveInput({0, -1});
    engine->Step();
    EXPECT_TRUE(hero->IsMovingBackwards());

    // A jump: up, not grounded, the camera locked while in the air; then down on the ground again.
    hero->SetMoveInput({});
    // Lets the walk ease out first, so that the jump starts from near rest.
    engine->StepSeconds(0.5);
    hero->Jump();
    engine->Step();
    EXPECT_TRUE(hero->IsJumping());
    float peak = 0;
    // The condition also records the height at each check; 200 bounds the wait should the hero
    // never land.
    bool landed = engine->StepUntil(
        [&] {
            peak = std::max(peak, Position().y);
            return !hero->IsJumping();
        },
        200);
    EXPECT_TRUE(landed);
    // Motion advances in whole frames, so the peak only comes close to the computed height.
    EXPECT_NEAR(peak, hero->jumpHeight, 0.05f);
    EXPECT_TRUE(hero->HasJumpReachedApex());
    EXPECT_TRUE(hero->IsGrounded());
    EXPECT_NEAR(Position().y, 0, 0.02f);
    // The timer was held at zero in the air and has only begun to count again on landing.
    EXPECT_LT(hero->LockCameraTimer(), 0.05f);
}

TEST_F(ThirdPersonControllerTest, KeysWalkItAndSpaceMakesItJump) {
    hero->readsInput = true;
    // The up key reads as negative on the vertical axis; Update negates it, so the hero goes
    // towards positive z.
    Input::Script().PressKey(KeyId::UpArrow);
    engine->StepSeconds(0.5);
    EXPECT_GT(Position().z, 0.3f);
    EXPECT_FALSE(hero->IsMovingBackwards());
    Input::Script().ReleaseKey(KeyId::UpArrow);
    Input::Script().PressKey(KeyId::DownArrow);
    engine->Step();
    EXPECT_TRUE(hero->IsMovingBackwards());
    Input::Script().ReleaseKey(KeyId::DownArrow);
    Input::Script().PressKey(KeyId::Space);
    // The key stays down over one step, since the jump button is read only during Update.
    engine->Step();
    Input::Script().ReleaseKey(KeyId::Space);
    EXPECT_TRUE(hero->IsJumping());
}

TEST_F(ThirdPersonControllerTest, WithoutControlItStandsStill) {
    // Update swaps the intent for zero, so the {1, 1} set below yields no direction and no speed.
    hero->isControllable = false;
    hero->SetMoveInput({1, 1});
    hero->Jump();
    Vector3 before = Position();
    engine->StepFrames(30);
    EXPECT_NEAR(Vector3::Distance(Position(), before), 0, 0.02f);
    EXPECT_FALSE(hero->IsMoving());
}

}  // namespace
