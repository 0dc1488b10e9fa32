/*
 * Simulates touches and typing by queueing input on WidgetCamera and stepping the engine so that a
 * frame consumes it. The gestures are built from Press, MoveTo and Release, which share the last
 * finger position. The path versions first resolve the object to a screen point and then act on
 * that point, so another object lying on top receives the touch. The engine is made current before
 * the static camera calls, which take no engine argument.
 */
#include "platform/ui/UIDriver.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

UIDriver::UIDriver(Engine& engine) : engine_(engine) {}

void UIDriver::Frame() {
    engine_.Step();
}

SceneObject* UIDriver::Find(std::string_view path) const {
    engine_.MakeCurrent();
    return engine_.Scenes().Find(path);
}

std::optional<Vector2> UIDriver::ScreenPointOf(const SceneObject& object) const {
    engine_.MakeCurrent();
    WidgetCamera* cam = WidgetCamera::FindCameraFor(object);
    // A missing camera is the one case without a point; an object with neither collider nor widget
    // still yields its transform's position.
    if (!cam) return std::nullopt;
    Vector3 world;
    if (auto* c = object.GetComponent<UICollider>())
        world = c->WorldCenter();
    else if (auto* w = object.GetComponent<WidgetBase>())
        world = w->WorldCenter();
    else
        world = object.GetTransform().Position();
    Vector3 s = cam->WorldToScreenPoint(world);
    return Vector2{s.x, s.y};
}

std::optional<Vector2> UIDriver::ScreenPointOf(std::string_view path) const {
    SceneObject* o = Find(path);
    if (!o) return std::nullopt;
    return ScreenPointOf(*o);
}

SceneObject* UIDriver::HitAt(Vector2 screen) const {
    engine_.MakeCurrent();
    return WidgetCamera::RaycastAny(screen);
}

SceneObject* UIDriver::Press(Vector2 screen) {
    engine_.MakeCurrent();
    // The hit is looked up before the frame runs, because handlers in that frame may move or hide
    // what was under the finger.
    SceneObject* hit = WidgetCamera::RaycastAny(screen);
    WidgetCamera::QueuePress(screen, finger);
    position_ = screen;
    down_ = true;
    Frame();
    return hit;
}

SceneObject* UIDriver::Press(std::string_view path) {
    auto p = ScreenPointOf(path);
    if (!p) {
        Log::Warning("Nothing to press at '" + std::string(path) + "'");
        return nullptr;
    }
    return Press(*p);
}

void UIDriver::MoveTo(Vector2 screen) {
    engine_.MakeCurrent();
    WidgetCamera::QueueMove(screen, finger);
    position_ = screen;
    Frame();
}

// Uses the position left by the last Press or MoveTo, so one of them should come first.
SceneObject* UIDriver::Release() {
    engine_.MakeCurrent();
    SceneObject* under = WidgetCamera::RaycastAny(position_);
    WidgetCamera::QueueRelease(position_, finger);
    down_ = false;
    Frame();
    return under;
}

SceneObject* UIDriver::Tap(Vector2 screen) {
    SceneObject* hit = Press(screen);
    Release();
    return hit;
}

SceneObject* UIDriver::Tap(std::string_view path) {
    auto p = ScreenPointOf(path);
    if (!p) {
        Log::Warning("Nothing to tap at '" + std::string(path) + "'");
        return nullptr;
    }
    return Tap(*p);
}

void UIDriver::Drag(Vector2 from, Vector2 to, int steps) {
    Press(from);
    // At least one movement is made, which also keeps the division below from dividing by zero.
    steps = steps < 1 ? 1 : steps;
    // Counting from 1 skips the start, where Press already put the finger, and ends exactly on
    // `to`. From 0 to 80 in 8 steps gives 10, 20 and so on to 80; with press and release the drag
    // takes 10 frames.
    for (int i = 1; i <= steps; ++i)
        MoveTo(Vector2::Lerp(from, to, static_cast<float>(i) / steps));
    Release();
}

// True means that the path gave a point, not that the drag landed on the object.
bool UIDriver::Drag(std::string_view path, Vector2 delta, int steps) {
    auto p = ScreenPointOf(path);
    if (!p) {
        Log::Warning("Nothing to drag at '" + std::string(path) + "'");
        return false;
    }
    Drag(*p, *p + delta, steps);
    return true;
}

SceneObject* UIDriver::LongPress(Vector2 screen, double seconds) {
    SceneObject* hit = Press(screen);
    Wait(seconds);
    Release();
    return hit;
}

SceneObject* UIDriver::LongPress(std::string_view path, double seconds) {
    auto p = ScreenPointOf(path);
    if (!p) {
        Log::Warning("Nothing to press at '" + std::string(path) + "'");
        return nullptr;
    }
    return LongPress(*p, seconds);
}

bool UIDriver::Type(std::string_view path, std::string_view text) {
    // Tap answers what was hit, so this is also false when the object exists but the raycast at
    // its point finds nothing. If another object is hit, the text is still typed.
    if (!Tap(path)) return false;
    Type(text);
    return true;
}

void UIDriver::Type(std::string_view text) {
    engine_.MakeCurrent();
    WidgetCamera::QueueText(std::string(text));
    Frame();
}

void UIDriver::PressKey(UIKey key) {
    engine_.MakeCurrent();
    WidgetCamera::QueueKey(key);
    Frame();
}

void UIDriver::Wait(double seconds) {
    engine_.MakeCurrent();
    engine_.StepSeconds(seconds);
}

UIScreenDump UIDriver::Dump() const {
    engine_.MakeCurrent();
    return UIScreenDump::Capture();
}

}  // namespace platform
