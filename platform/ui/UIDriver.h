#pragma once
// Drives the UI as a finger and a keyboard would, for tests and for the headless client: each touch goes
// through the UI camera's input stage of a real frame (the driver steps the engine), at a screen point or
// at the centre of an object found by its path ("UI Root/Box/YesButton"). What the finger lands on is
// whatever the camera finds there, which need not be the object aimed at.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/UIScreenDump.h"
#include "platform/ui/UISystem.h"

namespace platform {

class Engine;
class SceneObject;

class UIDriver {
public:
    explicit UIDriver(Engine& engine);

    int finger = 0;

    // An active object by path (or name), or null.
    SceneObject* Find(std::string_view path) const;
    // The screen point over the object's collider (or widget, or position); nothing when it has no
    // camera to be seen through.
    std::optional<Vector2> ScreenPointOf(const SceneObject& object) const;
    std::optional<Vector2> ScreenPointOf(std::string_view path) const;
    // What a touch at the point would land on, without touching.
    SceneObject* HitAt(Vector2 screen) const;

    // Press and release over two frames; answers what the press landed on.
    SceneObject* Tap(Vector2 screen);
    // Null, with a warning, when the path finds nothing.
    SceneObject* Tap(std::string_view path);
    SceneObject* Press(Vector2 screen);
    SceneObject* Press(std::string_view path);
    // Moves a pressed finger (one frame).
    void MoveTo(Vector2 screen);
    // Lifts the finger where it is (one frame); answers what was under it.
    SceneObject* Release();
    // Press, `steps` movements to `to`, release.
    void Drag(Vector2 from, Vector2 to, int steps = 8);
    bool Drag(std::string_view path, Vector2 delta, int steps = 8);
    // Press, hold for `seconds` of frames, release.
    SceneObject* LongPress(Vector2 screen, double seconds);
    SceneObject* LongPress(std::string_view path, double seconds);

    // Taps the object (which selects it) and types the text into it; false when it is not found.
    bool Type(std::string_view path, std::string_view text);
    // Types into the selected object.
    void Type(std::string_view text);
    void PressKey(UIKey key);

    // Seconds of frames.
    void Wait(double seconds);

    UIScreenDump Dump() const;

private:
    void Frame();

    Engine& engine_;
    Vector2 position_;
    bool down_ = false;
};

}  // namespace platform
