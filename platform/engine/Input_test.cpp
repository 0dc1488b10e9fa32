/*
 * Drives the engine's input with scripted events and checks what game code reads back: keys,
 * mouse, axes, touches and virtual buttons. A test queues events through Input::Script, then steps
 * the engine, because those events show only in the next frame. Assertions therefore depend on the
 * exact number of steps before them. For virtual buttons a small component polls in its own Update
 * and records what it saw, so the test compares a whole history instead of single reads.
 */
#include "platform/engine/Input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/VirtualInput.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Reads the skill buttons each frame the way a fighter does.
class SkillReader : public Component {
public:
    // Frame number and button state, in polling order; the test compares the whole list, so order
    // matters.
    std::vector<std::pair<long, std::string>> seen;

protected:
    // Polls down, held and up in that order for each button, so a press logs "down" before "held"
    // within the same frame.
    void Update() override {
        long frame = Engine::Require().GetTime().FrameCount();
        for (const char* b : {"CB_Q", "CB_Lock", "CB_CastSing"}) {
            if (VirtualInput::GetButtonDown(b)) seen.push_back({frame, std::string(b) + " down"});
            if (VirtualInput::GetButton(b)) seen.push_back({frame, std::string(b) + " held"});
            if (VirtualInput::GetButtonUp(b)) seen.push_back({frame, std::string(b) + " up"});
        }
    }
};

class InputTest : public ::testing::Test {
protected:
    // googletest builds the fixture anew for each test, so frame counts and scripted events start
    // from a new engine.
    TestEngine engine;
};

}  // namespace

TEST_F(InputTest, KeysGoDownForOneFrameStayHeldAndComeUp) {
    Input::Script().PressKey(KeyId::R);
    EXPECT_FALSE(Input::GetKey(KeyId::R)) << "scripted input waits for the next frame";
    engine->Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyId::R));
    EXPECT_TRUE(Input::GetKey(KeyId::R));
    EXPECT_TRUE(Input::GetButtonDown("R"));
    engine->Step();
    // One step later the down edge is gone while the key still reads as held.
    EXPECT_FALSE(Input::GetKeyDown(KeyId::R));
    EXPECT_TRUE(Input::GetKey(KeyId::R));
    Input::Script().ReleaseKey(KeyId::R);
    engine->Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyId::R));
    EXPECT_FALSE(Input::GetKey(KeyId::R));
    engine->Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyId::R));

    // A tap between two frames shows both edges in the next one.
    Input::Script().PressKey(KeyId::Mouse1);
    Input::Script().ReleaseKey(KeyId::Mouse1);
    engine->Step();
    // The same key is read three ways here: as KeyId::Mouse1, as mouse button 1 and as the button
    // "Fire2".
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Input::GetButtonUp("Fire2"));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, AxesFollowTheirKeysWithTheForwardKeyNegative) {
    Input::Script().PressKey(KeyId::UpArrow);
    Input::Script().PressKey(KeyId::RightArrow);
    engine->Step();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1) << "the forward key walks forward under minus the axis";
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    // The smoothed axis climbs at 3 per second, so one step gives 3 * fixedStep; a step of 1/60 s
    // would give 0.05.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3 * engine->Options().fixedStep, 1e-5) << "smoothed";
    // Half a second at that rate would reach 1.5, so the exact 1 below also shows the clamp.
    engine->StepSeconds(0.5);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1);

    Input::Script().ReleaseKey(KeyId::RightArrow);
    Input::Script().PressKey(KeyId::LeftArrow);
    engine->Step();
    // Without the snap, one step down from 1 would still leave the axis positive.
    EXPECT_LT(Input::GetAxis("Horizontal"), 0) << "reversing snaps through 0";

    // UpArrow is still held and no step follows, so the flipped sign shows that the setting
    // applies at the read.
    Input::Current().FindAxis("Vertical")->invert = false;
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1) << "the sign convention is a setting";

    // Gives the mouse a known starting position, so that the next move has a definite delta.
    Input::Script().MoveMouse({100, 50});
    engine->Step();
    Input::Script().MoveMouse({110, 45});
    engine->Step();
    // The delta is (10, -5) and the axes read a tenth of it: 1 and -0.5.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.5f);
    EXPECT_EQ(Input::mousePosition(), (Vector3{110, 45, 0}));
    engine->Step();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0) << "no movement this frame";

    EXPECT_FALSE(Input::GetButton("NoSuchButton"));
    EXPECT_EQ(Input::GetAxis("NoSuchAxis"), 0);
    EXPECT_TRUE(engine.Log().AnyContains("Input button \"NoSuchButton\" is not defined"));
}

TEST_F(InputTest, TouchesPassThroughTheirPhases) {
    Input::Script().BeginTouch(3, {10, 10});
    engine->Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchStage::Began);
    // Touches are fetched by index, here 0, while the finger keeps the id it began with.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    engine->Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchStage::Stationary);
    Input::Script().MoveTouch(3, {15, 8});
    engine->Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchStage::Moved);
    // (15, 8) minus (10, 10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, -2}));
    Input::Script().EndTouch(3);
    engine->Step();
    // An ended touch stays listed for one frame, so game code can see the end before the count
    // drops to 0.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchStage::Ended);
    engine->Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(5).phase, TouchStage::Ended) << "out of range reads as no touch";
}

TEST_F(InputTest, ScriptedVirtualButtonsAreReadByAComponentOnceDownThenHeldThenUp) {
    auto* reader = CreateObject("Fighter")->AddComponent<SkillReader>();
    engine->Step();
    // Taken after a completed step, so the next step is frame f + 1 in the expected list.
    long f = engine->GetTime().FrameCount();
    VirtualInput::SetButtonDown("CB_Q");
    engine->Step();
    engine->Step();
    VirtualInput::SetButtonUp("CB_Q");
    engine->Step();
    // Pressed and released between two frames: down and up come together.
    VirtualInput::SetButtonDown("CB_Lock");
    VirtualInput::SetButtonUp("CB_Lock");
    engine->Step();
    // An extra step with nothing pressed: the list must not grow, which shows that the edges do
    // not repeat.
    engine->Step();

    std::vector<std::pair<long, std::string>> expected{
        {f + 1, "CB_Q down"}, {f + 1, "CB_Q held"},    {f + 2, "CB_Q held"},
        {f + 3, "CB_Q up"},   {f + 4, "CB_Lock down"}, {f + 4, "CB_Lock up"},
    };
    EXPECT_EQ(reader->seen, expected);
    EXPECT_FALSE(VirtualInput::GetButton("CB_Gamma"));

    // Axes and sticks read back at once, without a step.
    VirtualInput::SetAxis("Horizontal", 0.5f);
    EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(VirtualInput::GetAxis("Vertical"), 0);

    using S = VirtualInput::Stick;
    VirtualInput::SetStick(S::Left, {0.25f, -3});
    VirtualInput::SetStick(S::Right, {std::nanf(""), 1});
    EXPECT_EQ(VirtualInput::GetStick(S::Left).x, 0.25f);
    EXPECT_EQ(VirtualInput::GetStick(S::Left).y, -1) << "held in -1..1";
    EXPECT_EQ(VirtualInput::GetStick(S::Right).x, 0) << "not a number reads 0";
    EXPECT_EQ(VirtualInput::GetStick(S::Right).y, 1);
}
