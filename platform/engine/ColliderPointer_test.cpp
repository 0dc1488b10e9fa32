/*
 * Checks which colliders hear a press, in a scene where a camera at z = -10 faces boxes that count
 * the calls they get. Input is scripted first, and the next engine step lets the watcher see it
 * and cast its ray. The cases vary the front box's layer, the camera's culling mask and the press
 * point; a touch and a missing main camera follow.
 */
#include "platform/engine/ColliderPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

// Counts the presses that reach its object, through the operation name that ColliderPointer calls.
class Hears : public Component {
public:
    int presses = 0;
    void Pressed() { ++presses; }
    static void DeclareOperations(OperationTable& ops) { ops.Add(ColliderPointer::kPressMessage, &Hears::Pressed); }
};

constexpr Vector2 kCentre{640, 360};

// A fresh engine with the main camera 10 units in front of the boxes placed on the screen's centre line.
struct PointerScene {
    PointerScene() {
        SceneObject* eye = CreateObject("Main Camera");
        eye->SetTag(Camera::kMainCameraTag);
        eye->GetTransform().SetPosition({0, 0, -10});
        camera = eye->AddComponent<Camera>();
    }
    Hears* Box(const std::string& name, float z, int layer) {
        SceneObject* box = CreateObject(name);
        box->SetLayer(layer);
        box->GetTransform().SetPosition({0, 0, z});
        // Seen from z = -10, a box at 0 is met before one at 5, and a 4 by 4 face covers the
        // screen's centre but not the point (10, 10).
        box->AddComponent<BoxCollider>()->size = {4, 4, 1};
        return box->AddComponent<Hears>();
    }
    // A member, so it is built before the constructor's body runs, which needs an engine to create
    // objects in.
    testing::TestEngine engine;
    Camera* camera = nullptr;
};

TEST(ColliderPointerTest, APressReachesOnlyTheNearestColliderTheCameraAndRayCastsSee) {
    struct Case {
        const char* what;
        int frontLayer;
        uint32_t cullingMask;
        Vector2 at;
        int front, back;
    };
    const int hidden = Layers::kFirstUserLayer;
    for (const Case& c : {
             Case{"the front box", Layers::kDefault, Layers::Everything(), kCentre, 1, 0},
             Case{"ray casts skip the front box", 2, Layers::Everything(), kCentre, 0, 1},
             Case{"the camera does not draw the front box", hidden, ~Layers::MaskOf(hidden), kCentre, 0, 1},
             Case{"beside both boxes", Layers::kDefault, Layers::Everything(), {10, 10}, 0, 0},
         }) {
        // A new engine for each case, so the counts and the last press start empty.
        PointerScene scene;
        testing::TestEngine& fresh = scene.engine;
        scene.camera->cullingMask = c.cullingMask;
        Hears* front = scene.Box("Front", 0, c.frontLayer);
        Hears* back = scene.Box("Back", 5, Layers::kDefault);
        fresh->Step();  // the boxes wake into the world
        Input::Script().MoveMouse(c.at);
        Input::Script().PressKey(KeyId::Mouse0);
        fresh->Step();
        // Holding the button is no new press.
        fresh->StepFrames(3);
        EXPECT_EQ(front->presses, c.front) << c.what;
        EXPECT_EQ(back->presses, c.back) << c.what;
        // Holds for the press beside both boxes too, since the point is recorded whether or not
        // the ray hits.
        EXPECT_EQ(ColliderPointer::Position(), c.at) << c.what;
    }
}

TEST(ColliderPointerTest, AFirstTouchPressesLikeTheMouseAndNothingHappensWithoutAMainCamera) {
    PointerScene scene;
    testing::TestEngine& engine = scene.engine;
    Camera* camera = scene.camera;
    Hears* front = scene.Box("Front", 0, Layers::kDefault);
    engine->Step();
    Input::Script().BeginTouch(3, kCentre);
    engine->Step();
    EXPECT_EQ(front->presses, 1);
    EXPECT_EQ(ColliderPointer::Position(), kCentre);
    Input::Script().EndTouch(3);
    engine->Step();

    // Losing the tag leaves no main camera: Check then records the press but casts no ray, so the
    // count stays at 1.
    camera->Object().SetTag("Untagged");
    Input::Script().MoveMouse(kCentre);
    Input::Script().PressKey(KeyId::Mouse0);
    engine->Step();
    EXPECT_EQ(front->presses, 1);
}

}  // namespace
}  // namespace platform
