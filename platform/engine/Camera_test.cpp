/*
 * Tests cameras from three sides: which one counts as main, how points and rays convert between
 * world, screen and viewport, and what rendering leaves in textures and frame records. Each test
 * makes its own TestEngine first, because MakeCamera names no engine. The conversion tests pose a
 * camera and compare numbers without stepping a frame. The picture tests aim cameras at a small
 * RenderTexture, step the engine or render directly, then compare pixels or the list of recorded
 * objects.
 */
#include "platform/engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

using platform::testing::TestEngine;

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Camera* MakeCamera(const std::string& name, bool main = false) {
    SceneObject* o = CreateObject(name);
    if (main) o->SetTag(Camera::kMainCameraTag);
    return o->AddComponent<Camera>();
}

TEST(CameraTest, MainCameraIsTheEnabledOneTaggedMain) {
    TestEngine engine;
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* side = MakeCamera("Side");
    Camera* main = MakeCamera("Main Camera", true);
    EXPECT_EQ(Camera::Main(), main);
    EXPECT_EQ(Camera::AllCameras().size(), 2u);
    // Disabling the component and deactivating its object are tried separately, since either alone
    // must stop the camera from being main. There is no fallback to the untagged camera.
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    main->SetEnabled(true);
    main->Object().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::AllCameras(), std::vector<Camera*>{side});
}

TEST(CameraTest, PerspectiveProjectionOnTheScreen) {
    TestEngine engine;
    engine->Single<Screen>().SetResolution(1280, 720);
    Camera* camera = MakeCamera("Main Camera", true);
    camera->fieldOfView = 60;
    EXPECT_EQ(camera->PixelWidth(), 1280);
    EXPECT_EQ(camera->PixelHeight(), 720);
    EXPECT_NEAR(camera->Aspect(), 1280.0f / 720.0f, 1e-6f);

    // Half the view height at distance 10: a 60 degree field of view opens 30 degrees upwards, so
    // 10 x tan 30 is about 5.77.
    const float top = 10 * std::tan(30 * kDeg2Rad);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {640, 360, 10});
    ExpectNear(camera->WorldToScreenPoint({0, top, 10}), {640, 720, 10});
    // Half the width is 5.77 x 1.778, about 10.26, so this is the lower left corner of the view
    // and lands on pixel 0, 0: screen y grows upwards.
    ExpectNear(camera->WorldToScreenPoint({-top * camera->Aspect(), -top, 10}), {0, 0, 10});
    // Viewport x and y run from 0 to 1, but z stays the distance in world units.
    ExpectNear(camera->WorldToViewportPoint({0, top, 10}), {0.5f, 1, 10});
}

TEST(CameraTest, ConversionsRoundTripForAPosedCamera) {
    TestEngine engine;
    struct Case {
        bool orthographic;
        Vector3 position, lookAt, world;
    };
    // The third case looks almost straight down; its 0.01 in z keeps the view direction from being
    // exactly parallel to the up axis, where the roll would be undefined.
    const Case cases[] = {
        {false, {0, 2, -10}, {0, 0, 0}, {1.5f, -0.5f, 3}},
        {false, {5, 5, 5}, {0, 1, 0}, {-2, 0, 1}},
        {true, {0, 10, 0}, {0, 0, 0.01f}, {3, 0, -2}},
        {true, {-4, 1, 2}, {0, 1, 2}, {0, 2.5f, 1}},
    };
    for (auto& c : cases) {
        Camera* camera = MakeCamera("Cam");
        camera->orthographic = c.orthographic;
        camera->GetTransform().SetPosition(c.position);
        camera->GetTransform().LookAt(c.lookAt);
        Vector3 screen = camera->WorldToScreenPoint(c.world);
        // Screen z is the depth along the forward axis, not the straight distance to the point. In
        // the first case that is about 13.24, while the point is about 13.32 away.
        EXPECT_NEAR(screen.z, Vector3::Dot(c.world - c.position, camera->GetTransform().Forward()), 1e-3f);
        ExpectNear(camera->ScreenToWorldPoint(screen), c.world);
        ExpectNear(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(c.world)), c.world);

        // The ray through the point's screen position passes through the point.
        Ray ray = camera->ScreenPointToRay(screen);
        EXPECT_NEAR(ray.direction.Magnitude(), 1, 1e-4f);
        // The ray need not start at the camera's position, so the distance to the point is
        // measured from the ray's own origin. The dot product gives that distance only because the
        // direction has length 1.
        float along = Vector3::Dot(c.world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), c.world, 2e-3f);
        // Orthographic rays all run parallel to the view; only their origins differ.
        if (c.orthographic) ExpectNear(ray.direction, camera->GetTransform().Forward());
    }
}

TEST(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    TestEngine engine;
    Camera* camera = MakeCamera("Ortho");
    camera->targetTexture = std::make_shared<RenderTexture>(400, 200, 24);
    camera->orthographic = true;
    camera->orthographicSize = 5;
    // The 400 x 200 target has aspect 2, so a size of 5 shows 10 units in height and 20 in width,
    // and (10, 5) is the upper right corner. The second point has another depth and still lands
    // exactly on a corner, as nothing shrinks with distance.
    ExpectNear(camera->WorldToScreenPoint({10, 5, 1}), {400, 200, 1});
    ExpectNear(camera->WorldToScreenPoint({-10, -5, 7}), {0, 0, 7});
    Ray ray = camera->ViewportPointToRay({0.5f, 0.5f, 0});
    // The ray starts on the near plane, not at the camera itself.
    ExpectNear(ray.origin, {0, 0, camera->nearClipPlane});
    ExpectNear(ray.direction, {0, 0, 1});
}

TEST(CameraTest, PixelSizeFollowsTheTargetAndTheViewportRect) {
    TestEngine engine;
    engine->Single<Screen>().SetResolution(800, 600);
    Camera* camera = MakeCamera("Cam");
    EXPECT_EQ(camera->PixelWidth(), 800);
    camera->targetTexture = std::make_shared<RenderTexture>(256, 128);
    // The right half of the target: 256 x 0.5 = 128 pixels wide and the full 128 high, hence
    // aspect 1.
    camera->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(camera->PixelWidth(), 128);
    EXPECT_EQ(camera->PixelHeight(), 128);
    EXPECT_NEAR(camera->Aspect(), 1, 1e-6f);
    // Screen points count from the target's corner, not the viewport's, so viewport x 0 is pixel
    // 128.
    ExpectNear(camera->ViewportToScreenPoint({0, 0, 0}), {128, 0, 0});
    // A set aspect overrides the one derived from the pixel size until ResetAspect.
    camera->SetAspect(2);
    EXPECT_EQ(camera->Aspect(), 2);
    camera->ResetAspect();
    EXPECT_EQ(camera->Aspect(), 1);
}

TEST(CameraTest, RenderImageReadBackAndEncodedAsPngDecodesToTheSamePixels) {
    TestEngine engine;
    Camera* camera = MakeCamera("Preview");
    camera->clearFlags = CameraClear::SolidColor;
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 0.8f};
    auto image = std::make_shared<RenderTexture>(6, 4, 24);
    camera->targetTexture = image;
    EXPECT_EQ(image->RenderCount(), 0);
    engine->Step();  // cameras with a target render at the end of the frame
    EXPECT_EQ(image->RenderCount(), 1);
    // One depth entry for each of the 6 x 4 pixels.
    EXPECT_EQ(image->DepthBuffer().size(), 24u);

    RenderTexturePtr previous = RenderTexture::Active();
    // ReadPixels takes its source from the active render texture, so the image must be active
    // during the read. The earlier one is put back afterwards, so that later reads are not
    // redirected.
    RenderTexture::SetActive(image);
    PixelTexture capture(6, 4, TextureFormat::RGBA32, false);
    capture.ReadPixels({0, 0, 6, 4}, 0, 0);
    capture.Apply();
    RenderTexture::SetActive(previous);
    EXPECT_EQ(RenderTexture::Active(), nullptr);

    // The background colour in bytes: 0.2, 0.4, 0.6 and 0.8 times 255.
    const Color32 expected{51, 102, 153, 204};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(capture.GetPixel(x, y), expected) << x << "," << y;

    auto png = capture.EncodeToPNG();
    PixelTexture decoded;
    ASSERT_TRUE(decoded.LoadImage(png));
    EXPECT_EQ(decoded.Width(), 6);
    EXPECT_EQ(decoded.Height(), 4);
    EXPECT_EQ(decoded.Pixels(), capture.Pixels());
}

TEST(CameraTest, CamerasClearTheirViewportInDepthOrder) {
    TestEngine engine;
    auto image = std::make_shared<RenderTexture>(4, 4);
    // The camera that must draw later is created first, so creation order alone would give the
    // wrong picture.
    Camera* over = MakeCamera("Over");
    over->depth = 1;
    over->clearFlags = CameraClear::SolidColor;
    over->backgroundColor = {0, 1, 0, 1};
    over->rect = {0, 0, 1, 0.5f};  // the bottom half
    over->targetTexture = image;
    Camera* under = MakeCamera("Under");
    under->clearFlags = CameraClear::SolidColor;
    under->backgroundColor = {0, 0, 1, 1};
    under->targetTexture = image;
    Camera* depthOnly = MakeCamera("DepthOnly");
    depthOnly->depth = 2;
    // Drawn last over the whole image, but it clears only depth, so its red must not appear in any
    // pixel checked below.
    depthOnly->clearFlags = CameraClear::Depth;
    depthOnly->backgroundColor = {1, 0, 0, 1};
    depthOnly->targetTexture = image;
    engine->Step();
    // Rows from the top: the top half keeps the lower camera's blue, the bottom half is green.
    EXPECT_EQ(image->GetPixel(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(image->GetPixel(3, 1), (Color32{0, 0, 255, 255}));
    // The lower half of four rows is rows 2 and 3 when counted from the top.
    EXPECT_EQ(image->GetPixel(0, 2), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(image->GetPixel(3, 3), (Color32{0, 255, 0, 255}));
}

TEST(CameraTest, ReadingTheScreenShowsTheScreenCameras) {
    TestEngine engine;
    engine->Single<Screen>().SetResolution(8, 6);
    Camera* camera = MakeCamera("Main Camera", true);
    camera->clearFlags = CameraClear::SolidColor;
    camera->backgroundColor = {1, 0.5f, 0, 1};
    PixelTexture capture(8, 6);
    // No render texture is active, so this reads the screen. No frame has been stepped either: the
    // read must show the camera's colour by itself.
    capture.ReadPixels({0, 0, 8, 6}, 0, 0);
    // 0.5 x 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(capture.GetPixel(7, 5), (Color32{255, 128, 0, 255}));
    // A source larger than the picture copies what overlaps and leaves the rest.
    PixelTexture larger(10, 10);
    larger.Fill({9, 9, 9, 9});
    // From (4, 3) an 8 x 6 screen has only 4 columns and 3 rows left, so x 0 to 3 and y 0 to 2 are
    // written. The checks below take the last written pixel and its neighbours just outside.
    larger.ReadPixels({4, 3, 10, 10}, 0, 0);
    EXPECT_EQ(larger.GetPixel(3, 2), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(larger.GetPixel(4, 2), (Color32{9, 9, 9, 9}));
    EXPECT_EQ(larger.GetPixel(0, 3), (Color32{9, 9, 9, 9}));
}

TEST(CameraTest, RenderRecordsTheVisibleObjectsOfItsLayers) {
    TestEngine engine;
    Layers& layers = engine->Single<Layers>();
    const int model = layers.Define("FriendIconPrinterModel");
    ASSERT_GE(model, Layers::kFirstUserLayer);
    // Defining a known name again answers the same layer instead of using up another.
    EXPECT_EQ(layers.Define("FriendIconPrinterModel"), model);
    EXPECT_EQ(layers.LayerToName(model), "FriendIconPrinterModel");

    SceneObject* avatar = CreateObject("Avatar");
    CreateObject("Head", avatar)->GetTransform().SetLocalPosition({0, 0.5f, 0});
    avatar->GetTransform().SetPosition({0, 0, 5});
    SceneObject* scenery = CreateObject("Scenery");
    scenery->GetTransform().SetPosition({0, 0, 5});
    SceneObject* behind = CreateObject("Behind");
    behind->GetTransform().SetPosition({0, 0, -5});
    ASSERT_TRUE(SetLayerRecursively(*avatar, "FriendIconPrinterModel"));
    ASSERT_TRUE(SetLayerRecursively(*behind, "FriendIconPrinterModel"));
    // An unknown layer name is refused and logged, and the object stays on its old layer.
    EXPECT_FALSE(SetLayerRecursively(*scenery, "NoSuchLayer"));
    EXPECT_TRUE(engine.Log().AnyContains("NoSuchLayer"));
    EXPECT_EQ(scenery->Layer(), Layers::kDefault);
    EXPECT_EQ(avatar->Children()[0]->Layer(), model);

    Camera* camera = MakeCamera("Preview");
    camera->cullingMask = layers.GetMask({"FriendIconPrinterModel"});
    camera->targetTexture = std::make_shared<RenderTexture>(16, 16, 24);
    engine->Step();
    // Each of the others fails one condition: Scenery is in view but on the default layer, while
    // Behind has the right layer but stands at z -5, behind the camera.
    EXPECT_EQ(camera->LastFrame().objects, (std::vector<std::string>{"Avatar", "Avatar/Head"}));
    EXPECT_EQ(camera->LastFrame().frame, engine->GetTime().FrameCount());

    camera->cullingMask = Layers::Everything();
    avatar->SetActive(false);
    // Renders at once, without a frame step. With every layer let through, Scenery appears; the
    // inactive Avatar takes its child Head out with it, and Behind is still out of view.
    camera->Render();
    EXPECT_EQ(camera->LastFrame().objects, std::vector<std::string>{"Scenery"});
}

}  // namespace
}  // namespace platform
