/*
 * Projects points between world, viewport and screen, and renders cameras by clearing their image
 * and listing the objects in view. Cameras join a per-engine registry when enabled and leave it
 * when disabled; Main, AllCameras and both render passes read from it. Target cameras are rendered
 * by a frame hook, screen cameras when RenderScreen is called, and both end in RenderInto.
 * Conversions go through viewport space, so the screen versions only add the pixel rectangle.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace platform {

namespace {

// The enabled cameras of one engine. Cameras with a target image render at the end of every frame, after
// the deferred destroys, so a read-back in the next frame sees this frame's scene.
class CameraRegistry {
public:
    CameraRegistry() : engine_(Engine::Require()) {
        hook_ = engine_.AddFrameHook(FramePhase::Destroy, [this] { RenderTargets(); });
    }
    // The hook captures this registry, so it must not outlive it.
    ~CameraRegistry() { engine_.RemoveFrameHook(hook_); }

    // Removing first prevents duplicates and moves a camera that is enabled again to the end,
    // which keeps the list in order of enabling. The references are weak, so the registry never
    // keeps a camera alive.
    void Add(Camera& camera) {
        Remove(camera);
        cameras_.push_back(std::static_pointer_cast<Camera>(camera.shared_from_this()));
    }
    void Remove(const Camera& camera) {
        std::erase_if(cameras_, [&](const std::weak_ptr<Camera>& w) {
            auto c = w.lock();
            return !c || c.get() == &camera;
        });
    }
    // Returns raw pointers that are good only while the cameras' owners keep them, so fetch a new
    // list for each use.
    std::vector<Camera*> Live() const {
        std::vector<Camera*> out;
        for (auto& w : cameras_)
            if (auto c = w.lock(); c && !c->IsDestroyed() && c->IsActiveAndEnabled()) out.push_back(c.get());
        return out;
    }

private:
    void RenderTargets() {
        auto cameras = Live();
        // Stable, so cameras of equal depth render in the order they were enabled.
        std::stable_sort(cameras.begin(), cameras.end(),
                         [](Camera* a, Camera* b) { return a->depth < b->depth; });
        for (Camera* c : cameras)
            if (c->targetTexture) c->Render();
    }

    Engine& engine_;
    int hook_ = 0;
    std::vector<std::weak_ptr<Camera>> cameras_;
};

// With make false this only looks, so a query does not create a registry; callers must accept
// null.
CameraRegistry* Registry(bool make) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    return make ? &engine->Single<CameraRegistry>() : engine->Find<CameraRegistry>();
}

std::string PathOf(const SceneObject& o) {
    std::string path = o.Name();
    for (const SceneObject* p = o.Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

// Avoids dividing by zero for points in the camera's own plane.
float SafeDepth(float z) {
    constexpr float kTiny = 1e-6f;
    if (std::fabs(z) >= kTiny) return z;
    return z < 0 ? -kTiny : kTiny;
}

}  // namespace

Camera* Camera::Main() {
    CameraRegistry* registry = Registry(false);
    if (!registry) return nullptr;
    for (Camera* c : registry->Live())
        if (c->Object().CompareTag(kMainCameraTag)) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    CameraRegistry* registry = Registry(false);
    return registry ? registry->Live() : std::vector<Camera*>{};
}

void Camera::WhenEnabled() {
    if (auto* registry = Registry(true)) registry->Add(*this);
}

void Camera::WhenDisabled() {
    if (auto* registry = Registry(false)) registry->Remove(*this);
}

Rect Camera::PixelRect() const {
    float w, h;
    if (targetTexture) {
        w = static_cast<float>(targetTexture->Width());
        h = static_cast<float>(targetTexture->Height());
    } else {
        Engine* engine = Engine::Current();
        const Screen defaults;
        const Screen& screen = engine ? engine->Single<Screen>() : defaults;
        w = static_cast<float>(screen.Width());
        h = static_cast<float>(screen.Height());
    }
    // The viewport is clipped to the target, as a renderer would.
    const float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
    // Both edges are clamped before the size is taken: x -0.25 with width 0.5 on an 800 pixel
    // target gives edges 0 and 0.25, so 200 pixels. A negative size becomes 0.
    const float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::PixelWidth() const {
    return static_cast<int>(std::lround(PixelRect().width));
}
int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().height));
}

float Camera::Aspect() const {
    // Zero or less means unset. An empty viewport falls back to 1 so that the projections never
    // divide by its height.
    if (aspect_ > 0) return aspect_;
    Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::ToCameraSpace(Vector3 world) const {
    const Transform& t = GetTransform();
    // Undoes position, then rotation. The transform's scale plays no part, so z stays a distance
    // in world units.
    return t.Rotation().Inverse() * (world - t.Position());
}

Vector3 Camera::FromCameraSpace(Vector3 local) const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = ToCameraSpace(world);
    const float aspect = Aspect();
    if (orthographic) {
        return {0.5f + local.x / (2 * orthographicSize * aspect), 0.5f + local.y / (2 * orthographicSize),
                local.z};
    }
    // Half the view height at distance 1. At 60 degrees it is about 0.577, so a point 10 ahead and
    // 5.77 up lands at viewport y 1, the top edge.
    const float halfHeight = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // Only the division uses the adjusted depth; the returned z is the real one. Points behind the
    // camera come out mirrored with a negative z, so check z before trusting x and y.
    const float z = SafeDepth(local.z);
    return {0.5f + 0.5f * local.x / (z * halfHeight * aspect), 0.5f + 0.5f * local.y / (z * halfHeight),
            local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float aspect = Aspect();
    const float dx = (viewport.x - 0.5f) * 2, dy = (viewport.y - 0.5f) * 2;
    if (orthographic)
        return FromCameraSpace({dx * orthographicSize * aspect, dy * orthographicSize, viewport.z});
    const float halfHeight = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // The offset grows with viewport.z, so at z 0 every viewport point becomes the camera's own
    // position.
    return FromCameraSpace({dx * halfHeight * aspect * viewport.z, dy * halfHeight * viewport.z, viewport.z});
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    Rect r = PixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    Rect r = PixelRect();
    // A viewport without width or height maps to 0 instead of dividing by zero.
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0, r.height > 0 ? (screen.y - r.y) / r.height : 0,
            screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Transform& t = GetTransform();
    // Orthographic rays are parallel and differ in origin only; perspective rays fan out from the
    // camera's position. The z passed in is ignored in both cases, and the perspective direction
    // needs a near plane away from 0.
    if (orthographic) {
        Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
        return {origin, t.Forward().Normalized()};
    }
    Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    return {onNear, (onNear - t.Position()).Normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    if (targetTexture) {
        RenderInto(*targetTexture);
        return;
    }
    // A screen camera has no image of its own; what it would draw is still recorded.
    RenderTexture scratch(1, 1);
    // Visibility is worked out from the screen's proportions, not this image's, so its 1 by 1 size
    // does not affect the record.
    RenderInto(scratch);
}

void Camera::RenderInto(RenderTexture& image) {
    // Pixel rectangle on this image (origin bottom-left), turned into rows from the top.
    const float w = static_cast<float>(image.Width()), h = static_cast<float>(image.Height());
    // Edges are rounded rather than sizes, so neighbouring viewports meet without gap or overlap:
    // halves of a 101 pixel width become 0 to 51 and 51 to 101.
    const int x0 = static_cast<int>(std::lround(Clamp01(rect.x) * w));
    const int x1 = static_cast<int>(std::lround(Clamp01(rect.x + rect.width) * w));
    const int yBottom = static_cast<int>(std::lround(Clamp01(rect.y) * h));
    const int yTop = static_cast<int>(std::lround(Clamp01(rect.y + rect.height) * h));
    // For a height of 100 and a viewport covering the upper half, yTop is 100 and yBottom 50, so
    // clearing starts at row 0 and covers 50 rows.
    const int top = image.Height() - yTop;
    // Skybox clears to the background colour just as SolidColor does; Depth leaves the colours
    // alone.
    const bool clearColor =
        clearFlags == CameraClear::Skybox || clearFlags == CameraClear::SolidColor;
    const bool clearDepth = clearFlags != CameraClear::Nothing;
    if (clearColor || clearDepth)
        image.ClearRect(x0, top, x1 - x0, yTop - yBottom, clearColor, ToColor32(backgroundColor), clearDepth);
    image.CountRender();

    CameraFrame frame;
    Engine* engine = Engine::Current();
    if (engine) {
        frame.frame = engine->GetTime().FrameCount();
        engine->Scenes().ForEachObject(
            [&](SceneObject& o) {
                if (!o.ActiveInHierarchy() || !(cullingMask & Layers::MaskOf(o.Layer()))) return;
                if (o.GetComponent<Camera>()) return;
                Vector3 v = WorldToViewportPoint(o.GetTransform().Position());
                // Tested before x and y, which are mirrored for points behind the camera. Only the
                // object's position counts, so a large object centred just outside the view is not
                // listed.
                if (v.z < nearClipPlane || v.z > farClipPlane) return;
                if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return;
                frame.objects.push_back(PathOf(o));
            },
            false);
    }
    // Replaces the previous record even when nothing was in view; without an engine it is an empty
    // list at frame 0.
    lastFrame_ = std::move(frame);
}

RenderTexturePtr RenderScreen() {
    Engine* engine = Engine::Current();
    const Screen defaults;
    const Screen& screen = engine ? engine->Single<Screen>() : defaults;
    auto image = std::make_shared<RenderTexture>(screen.Width(), screen.Height(), 24);
    image->name = "Screen";
    image->Create();
    auto cameras = Camera::AllCameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Cameras share one image, so a deeper camera clears over what earlier ones left in its
    // viewport, as its clear flags say.
    for (Camera* c : cameras)
        if (!c->targetTexture) c->RenderInto(*image);
    return image;
}

}  // namespace platform
