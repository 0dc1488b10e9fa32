#pragma once
// The on-screen layer of named virtual buttons and axes ("CB_Q" … "CB_T", "CB_Lock", "CB_Alpha",
// "CB_Beta", "CB_Gamma", "CB_CastSing"): UI components mark a button pressed or released, the fighters
// read it by name. A press reads as "went down" for the whole of the frame after the one in which it was
// made (a press scripted between frames: the next frame), whatever stage made it, so every reader sees
// it exactly once; held reads true from the press to the release.
//
//   VirtualInput::SetButtonDown("CB_Q");     // an OnPress widget under the finger
//   engine.Step();
//   VirtualInput::GetButtonDown("CB_Q");     // true in this frame only
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Engine;

class VirtualInput {
public:
    static VirtualInput& Current();
    static VirtualInput& Of(Engine& engine);

    static void SetButtonDown(std::string_view name);
    static void SetButtonUp(std::string_view name);
    // Unknown names read as not pressed.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // A virtual axis (a touch stick's x or y, -1..1); unknown names read 0.
    static void SetAxis(std::string_view name, float value);
    static float GetAxis(std::string_view name);

    // The two on-screen touch sticks: left walks, right turns the camera. Positions are held in -1..1 per
    // component (a value that is not a number reads 0) until moved again; a released stick is at 0.
    enum class Stick { Left, Right };
    static void SetStick(Stick stick, Vector2 position);
    static Vector2 GetStick(Stick stick);

private:
    struct Button {
        std::string name;
        bool held = false;
        long downFrame = -2, upFrame = -2;
    };
    struct Axis {
        std::string name;
        float value = 0;
    };
    Button& Find(std::string_view name);
    const Button* Peek(std::string_view name) const;
    long Frame() const;

    Engine* engine_ = nullptr;
    std::vector<Button> buttons_;
    std::vector<Axis> axes_;
    Vector2 sticks_[2];
};

}  // namespace platform
