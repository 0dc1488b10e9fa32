#pragma once
// A camera on a scene object: pose from its transform, perspective or orthographic projection, a
// viewport rectangle, a culling mask of layers and an optional target image. Headless: rendering clears
// the target to the background and records which objects would be drawn, so both are observable.
// Enabled cameras with a target image render at the end of every frame (after the deferred destroys), in
// increasing depth; screen cameras render when the screen is read (RenderScreen) or on Render().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Ray.h"
#include "platform/engine/RenderTexture.h"

namespace platform {

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };

// What one render would have drawn.
struct CameraFrame {
    // Frame count of the engine's time when rendered (0 before the first render).
    long long frame = 0;
    // Paths ("Root/Child") of the active objects on a culled-in layer whose position lies in the view.
    std::vector<std::string> objects;
};

class Camera : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // Cameras render in increasing depth.
    float depth = 0;
    uint32_t cullingMask = Layers::Everything();
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    // Normalised viewport rectangle on the target (0..1, origin bottom-left).
    Rect rect{0, 0, 1, 1};
    // Null renders to the screen.
    RenderTexturePtr targetTexture;

    // The first enabled camera tagged "MainCamera" in the current engine; null when none.
    static Camera* Main();
    // Enabled cameras on active objects, in the order they were enabled.
    static std::vector<Camera*> AllCameras();

    // Width over height: the pixel rectangle's, unless set.
    float Aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0; }

    // The viewport in pixels of the target (or the screen), origin bottom-left.
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    // Screen points are pixels from the target's bottom-left corner; viewport points 0..1 over the
    // camera's rectangle; z is the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    // Renders now: clears the viewport of the target (or of the given screen image) by the clear flags
    // and records what would be drawn.
    void Render();
    void RenderInto(RenderTexture& image);
    const CameraFrame& LastFrame() const { return lastFrame_; }

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    Vector3 ToCameraSpace(Vector3 world) const;
    Vector3 FromCameraSpace(Vector3 local) const;

    float aspect_ = 0;
    CameraFrame lastFrame_;
};

// What the screen shows: every enabled screen camera rendered in depth order into an image of the
// screen's size.
RenderTexturePtr RenderScreen();

}  // namespace platform
