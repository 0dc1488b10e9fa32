#pragma once
// The engine's own input: keys and mouse buttons (held, went down, came up), the mouse position and its
// movement, touches with their phases, and named buttons and axes defined over keys. Headless, so
// input is scripted: a test (or the executable's front end) calls the Script() operations between
// frames, and the engine's input stage makes them this frame's state.
//
//   Input::Script().PressKey(KeyId::UpArrow);
//   engine.Step();
//   Input::GetKeyDown(KeyId::UpArrow);   // true for this one frame
//   Input::GetAxisRaw("Vertical");          // -1: see the axis table in Input.cpp for the sign
//
// A press and its release scripted before the same frame are both seen: held is skipped, the down and up
// edges come in that frame.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Engine;

// clang-format off
enum class KeyId {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,
    Count
};
// clang-format on

enum class TouchStage { Began, Moved, Stationary, Ended, Canceled };

// Positions are screen pixels from the bottom-left corner.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the last frame
    TouchStage phase = TouchStage::Began;
};

// A named axis over keys (or the mouse's movement) and a named button over keys.
struct InputAxis {
    std::string name;
    KeyId positive = KeyId::None, negative = KeyId::None;
    KeyId altPositive = KeyId::None, altNegative = KeyId::None;
    // 0: keys; 1 or 2: the mouse's horizontal or vertical movement in pixels, times sensitivity.
    int mouseAxis = 0;
    // Units per second towards the keys' value, and back to 0 without keys.
    float sensitivity = 3;
    float gravity = 3;
    // Reversing jumps through 0 at once.
    bool snap = true;
    // Reverses the axis: the sign convention of this project's callers.
    bool invert = false;
};

class Input {
public:
    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The current engine's input.
    static Input& Current();
    static Input& Of(Engine& engine);

    static bool GetKey(KeyId key) { return Current().Held(key); }
    static bool GetKeyDown(KeyId key) { return Current().Down(key); }
    static bool GetKeyUp(KeyId key) { return Current().Up(key); }
    static bool GetMouseButton(int button) { return GetKey(MouseKey(button)); }
    static bool GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
    static bool GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }
    static Vector3 mousePosition() { return Current().mouse_; }

    // Named buttons; an unknown name reads as not pressed (with a warning, once per name).
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // Named axes: smoothed by the axis's sensitivity and gravity, or raw (-1, 0, 1 for keys).
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    static int touchCount() { return static_cast<int>(Current().touches_.size()); }
    // Null-safe: a touch index out of range reads as an ended touch at the origin.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches() { return Current().touches_; }

    // Definitions; defining a name again replaces it.
    void DefineAxis(InputAxis axis);
    void DefineButton(std::string name, std::vector<KeyId> keys);
    InputAxis* FindAxis(std::string_view name);

    // What happens before the next frame.
    class Scripting {
    public:
        explicit Scripting(Input& input) : input_(input) {}
        void PressKey(KeyId key);
        void ReleaseKey(KeyId key);
        void MoveMouse(Vector2 to);
        void BeginTouch(int fingerId, Vector2 position);
        void MoveTouch(int fingerId, Vector2 position);
        void EndTouch(int fingerId);

    private:
        Input& input_;
    };
    static Scripting Script() { return Scripting(Current()); }

    bool Held(KeyId key) const { return keys_[Index(key)].held; }
    bool Down(KeyId key) const { return keys_[Index(key)].down; }
    bool Up(KeyId key) const { return keys_[Index(key)].up; }

private:
    struct KeyState {
        bool held = false, down = false, up = false;
        // Scripted since the last input stage.
        bool pressed = false, released = false, wantHeld = false;
    };
    struct AxisState {
        InputAxis def;
        float value = 0;
    };
    struct Button {
        std::string name;
        std::vector<KeyId> keys;
    };
    struct TouchEvent {
        enum class Kind { Begin, Move, End } kind;
        int fingerId;
        Vector2 position;
    };

    static size_t Index(KeyId key) {
        auto i = static_cast<size_t>(key);
        return i < kKeys ? i : 0;
    }
    static KeyId MouseKey(int button);
    const Button* FindButton(std::string_view name);
    float Raw(const InputAxis& axis) const;
    void Advance();

    static constexpr size_t kKeys = static_cast<size_t>(KeyId::Count);
    Engine& engine_;
    int hookId_ = 0;
    std::array<KeyState, kKeys> keys_{};
    std::vector<AxisState> axes_;
    std::vector<Button> buttons_;
    std::vector<std::string> warned_;
    Vector3 mouse_;
    Vector3 pendingMouse_;
    Vector2 mouseDelta_;
    std::vector<Touch> touches_;
    std::vector<TouchEvent> touchEvents_;
};

}  // namespace platform
