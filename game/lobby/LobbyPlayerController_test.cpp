// Tap-to-walk and the two pads of the 3D lobby, in a small scene: a main camera looking straight down on
// a floor tagged as ground, a raised floor step, a crate on the floor, and the own avatar.
#include "game/lobby/LobbyPlayerController.h"

#include <gtest/gtest.h>

#include <string>

#include "game/lobby/LobbyGround.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMoveInput.h"
#include "game/testing/FighterPacks.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/UIDriver.h"

namespace {

using platform::Vector2;
using platform::Vector3;

// The tolerance bounds the distance between the points, not each axis separately.
bool Near(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    return Vector3::Distance(a, b) < tolerance;
}

// Builds the scene anew for each test and runs one frame, so the walker has started, with its
// clips loaded, before the first tap.
class LobbyWalk : public ::testing::Test {
protected:
    LobbyWalk() {
        platform::SceneManager& scenes = run->Scenes();
        platform::SceneObject* eye = scenes.CreateObject("Main Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        eye->GetTransform().SetPosition({0, 30, 0});
        // Pitched 90 degrees, the orthographic camera looks straight down with parallel rays, so a
        // tap over (x, z) meets whatever is highest at that x and z.
        eye->GetTransform().SetRotation(platform::Quaternion::Euler(90, 0, 0));
        camera = eye->AddComponent<platform::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 20;

        // Boxes are centred on their position: a height of 1 around -0.5 puts the floor's top at
        // 0, and around 1.5 puts the step's top at 2.
        Floor("Floor", {0, -0.5f, 0}, {60, 1, 60});
        Floor("Step", {-10, 1.5f, 0}, {4, 1, 4});
        platform::SceneObject* crate = scenes.CreateObject("Crate");
        crate->GetTransform().SetPosition({0, 1, 10});
        // The crate fills heights 0 to 2 and z from 8 to 12. It has no ground tag, so it can take
        // a tap but not set a target.
        crate->AddComponent<platform::BoxCollider>()->size = {4, 2, 4};

        // Named after the local player's actor number, which marks it as the own avatar;
        // "User9999" further down plays another player.
        avatar = scenes.CreateObject(OwnName());
        animation = avatar->AddComponent<platform::Animation>();
        walker = avatar->AddComponent<LobbyPlayerController>();
        packs.Frames(1);
    }
    static std::string OwnName() {
        return "User" + std::to_string(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber());
    }
    platform::SceneObject* Floor(const std::string& name, Vector3 at, Vector3 size) {
        platform::SceneObject* floor = run->Scenes().CreateObject(name);
        floor->SetTag(LobbyPlayerController::kGroundTag);
        floor->GetTransform().SetPosition(at);
        floor->AddComponent<platform::BoxCollider>()->size = size;
        floor->AddComponent<LobbyGround>();
        return floor;
    }
    // A tap on the screen over the world point (x, z).
    void TapOver(float x, float z) {
        // Projecting the point at height 0 also serves the raised step, because the view is
        // vertical and height does not shift the screen position.
        const Vector3 screen = camera->WorldToScreenPoint({x, 0, z});
        platform::Input::Script().MoveMouse({screen.x, screen.y});
        platform::Input::Script().PressKey(platform::KeyId::Mouse0);
        // The frame has to run between press and release so that the press is seen. The pointer
        // stays where it is afterwards.
        packs.Frames(1);
        platform::Input::Script().ReleaseKey(platform::KeyId::Mouse0);
    }
    Vector3 At() const { return avatar->GetTransform().Position(); }

    // The clip names match the walker's defaults, and both clips loop, so neither ends by itself
    // during a walk.
    FighterPacks packs{{FighterPacks::Pack("animation", {},
                                           {FighterPacks::Clip("PF_0_idle_01", R"({"length": 2, "wrapMode": "Loop"})"),
                                            FighterPacks::Clip("PF_0_run", R"({"length": 1, "wrapMode": "Loop"})")})}};
    // Refers into packs, which must therefore be declared, and so constructed, before it.
    PackContent::Run& run = packs.run;
    platform::Camera* camera = nullptr;
    platform::SceneObject* avatar = nullptr;
    platform::Animation* animation = nullptr;
    LobbyPlayerController* walker = nullptr;
};

// The frame counts rest on 60 frames a second: 10 units at 5 a second take 120 steps. After the
// tap's frame and 118 more, 119 steps are done and the avatar is about 0.083 units short, well
// outside the tolerance; two more frames bring it there.
TEST_F(LobbyWalk, ATapOnTheFloorWalksThereInTwoSecondsForTenUnitsThenIdles) {
    ASSERT_EQ(packs.error, "");
    EXPECT_EQ(animation->GetClipCount(), 2);
    EXPECT_TRUE(animation->IsPlaying("PF_0_idle_01"));
    EXPECT_EQ(walker->State, 0);

    TapOver(6, -8);  // 10 units away on the floor's top
    EXPECT_TRUE(Near(walker->targetPosition, {6, 0, -8})) << walker->targetPosition.x;
    EXPECT_EQ(walker->State, 1);
    EXPECT_TRUE(animation->IsPlaying("PF_0_run"));
    // The tap's frame took the first step.
    packs.Frames(118);
    EXPECT_FALSE(Near(At(), {6, 0, -8})) << "at most 5 units a second";
    // The walk starts at the origin, so the position divided by its length is the direction: (6,
    // 0, -8) / 10 = (0.6, 0, -0.8).
    EXPECT_TRUE(Near(At() / Vector3::Distance(At(), {}), Vector3(0.6f, 0, -0.8f))) << "a straight line";
    packs.Frames(2);
    EXPECT_TRUE(Near(At(), {6, 0, -8})) << "no overshoot: the last step lands on the point";
    const Vector3 facing = avatar->GetTransform().Forward();
    EXPECT_TRUE(Near(facing, {0.6f, 0, -0.8f}))
        << "facing the way it walked: " << facing.x << " " << facing.y << " " << facing.z;
    // One more frame is needed because the arriving frame still reports walking.
    packs.Frames(1);
    EXPECT_EQ(walker->State, 0);
    EXPECT_TRUE(animation->IsPlaying("PF_0_idle_01"));
    // Both clips can play during the cross-fade, so the run clip is checked only after a second.
    packs.Seconds(1);
    EXPECT_FALSE(animation->IsPlaying("PF_0_run")) << "the run clip has faded out";
    EXPECT_TRUE(Near(At(), {6, 0, -8}));
}

TEST_F(LobbyWalk, ARaisedPointIsApproachedInAStraightLineAndANewTapReplacesTheTarget) {
    ASSERT_EQ(packs.error, "");
    TapOver(10, 0);
    // Leaves the avatar about 2.6 units along the first walk, so the second tap comes while it is
    // still moving.
    packs.Frames(30);
    TapOver(-10, 0);  // the step's top, 2 units up
    EXPECT_TRUE(Near(walker->targetPosition, {-10, 2, 0}));
    // Taken after the tap's frame, which already stepped toward the new target, so the whole
    // measured stretch lies on the new line.
    const Vector3 from = At();
    packs.Frames(60);
    const Vector3 along = (At() - from).Normalized();
    EXPECT_TRUE(Near(along, (Vector3(-10, 2, 0) - from).Normalized())) << "height included";
    // About 12.7 units remain at the second tap, some 2.5 seconds of walking; the second already
    // run and these three are ample.
    packs.Seconds(3);
    EXPECT_TRUE(Near(At(), {-10, 2, 0}));
    EXPECT_EQ(walker->State, 0);
}

TEST_F(LobbyWalk, TapsThatDoNotMoveTheAvatar) {
    ASSERT_EQ(packs.error, "");
    // Something standing on the floor takes the tap.
    TapOver(0, 10);
    packs.Frames(10);
    EXPECT_TRUE(Near(At(), {})) << "the crate took the tap";
    // Calling Move directly, with the pointer still over the crate, tests its own tag check apart
    // from how taps are delivered.
    walker->Move();  // a walk asked for with the pointer over the crate
    EXPECT_TRUE(Near(walker->targetPosition, {})) << "only ground sets the target";

    // Another object's walker does not change the own one's target.
    platform::SceneObject* other = run->Scenes().CreateObject("User9999");
    // Four units high and centred at height 2, this box stands on the floor over the tapped point
    // and is hit before it.
    other->AddComponent<platform::BoxCollider>()->size = {2, 4, 2};
    other->GetTransform().SetPosition({5, 2, 0});
    packs.Frames(1);
    TapOver(5, 0);
    packs.Frames(10);
    EXPECT_TRUE(Near(At(), {})) << "another player's avatar took the tap";

    // Not controllable: taps are ignored and the state stays.
    walker->isControllable = false;
    // State is set by hand to show that Update leaves it alone while control is off: the avatar
    // stands still, yet the run clip plays.
    walker->State = 1;
    TapOver(-6, 8);
    packs.Frames(10);
    EXPECT_TRUE(Near(At(), {}));
    EXPECT_EQ(walker->State, 1);
    EXPECT_TRUE(animation->IsPlaying("PF_0_run")) << "the clip follows the state";

    // An own avatar without a walker moves nothing.
    run->Scenes().Destroy(avatar);
    // Lets the old avatar go before another object takes its name.
    packs.Frames(1);
    platform::SceneObject* plain = run->Scenes().CreateObject(OwnName());
    packs.Frames(1);
    TapOver(-6, 8);
    packs.Frames(10);
    EXPECT_TRUE(Near(plain->GetTransform().Position(), {}));
}

// Checks the pads first with no lobby present, then with one, where the pad's flag and the lobby's
// must rise and fall together.
TEST_F(LobbyWalk, PadsTellTheLobbyWhileHeldAndOnlyThemselvesWithoutOne) {
    ASSERT_EQ(packs.error, "");
    platform::testing::UITestScreen screen;
    platform::PushButton* move = screen.Button(screen.root, "MovePad", "", 1, {-200, -400});
    platform::PushButton* look = screen.Button(screen.root, "LookPad", "", 1, {200, -400});
    auto* movePad = move->Object().AddComponent<OnPressForLobbyMove>();
    auto* lookPad = look->Object().AddComponent<OnPressForLobbyLook>();
    // This scene is its own: a lobby the harness's scene brought goes.
    if (LobbyMain* existing = LobbyMain::Instance()) run->Scenes().Destroy(&existing->Object());
    // This frame lets the old lobby go and the pads start, which is when they begin to listen for
    // presses.
    packs.Frames(1);
    platform::UIDriver driver(*run);

    // Without a lobby only the pads' own flags change.
    driver.Press("UI Root/MovePad");
    EXPECT_TRUE(movePad->isPress);
    driver.Release();
    EXPECT_FALSE(movePad->isPress);

    auto* lobby = run->Scenes().CreateObject("Lobby")->AddComponent<LobbyMain>();
    // The new lobby gets a frame before it is expected as the instance.
    packs.Frames(1);
    ASSERT_EQ(LobbyMain::Instance(), lobby);
    struct Case {
        const char* pad;
        // A pointer to member lets the same steps check CanMove for one pad and CanLook for the
        // other.
        bool LobbyMain::*flag;
        bool* isPress;
    };
    for (const Case& c : {Case{"UI Root/MovePad", &LobbyMain::CanMove, &movePad->isPress},
                          Case{"UI Root/LookPad", &LobbyMain::CanLook, &lookPad->isPress}}) {
        driver.Press(c.pad);
        EXPECT_TRUE(lobby->*c.flag) << c.pad;
        EXPECT_TRUE(*c.isPress) << c.pad;
        driver.Release();
        EXPECT_FALSE(lobby->*c.flag) << c.pad;
        EXPECT_FALSE(*c.isPress) << c.pad;
    }
}

}  // namespace
