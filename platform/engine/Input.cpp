/*
 * Turns scripted key, mouse and touch actions into input state that holds for a whole frame. The
 * Scripting calls just leave pending flags, a pending mouse position and queued touch events; the
 * engine's input hook runs Advance, which turns them into edges, held keys, movement, smoothed
 * axes and touch phases. The static queries then read that state from the current engine's
 * instance, finding axes and buttons by name.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {
// The step is capped at the distance left, so the value lands on the target without overshooting:
// with a step of 0.3, 0 goes to 0.3, 0.6, 0.9 and then exactly 1.
float MoveTowards(float value, float target, float maxDelta) {
    if (std::fabs(target - value) <= maxDelta) return target;
    return value + (target > value ? maxDelta : -maxDelta);
}
}  // namespace

Input::Input(Engine& engine) : engine_(engine) {
    // Axes over the arrow keys, so that the letter keys stay free for the named skill buttons.
    DefineAxis({.name = "Horizontal", .positive = KeyId::RightArrow, .negative = KeyId::LeftArrow});
    // The forward key reads -1: the fighter walks along its forward axis times minus this axis (the
    // touch stick's forward is added instead), so this one definition makes the forward key walk forward.
    DefineAxis(
        {.name = "Vertical", .positive = KeyId::UpArrow, .negative = KeyId::DownArrow, .invert = true});
    DefineAxis({.name = "Mouse X", .mouseAxis = 1, .sensitivity = 0.1f});
    DefineAxis({.name = "Mouse Y", .mouseAxis = 2, .sensitivity = 0.1f});
    DefineButton("Fire1", {KeyId::LeftControl, KeyId::Mouse0});
    DefineButton("Fire2", {KeyId::LeftAlt, KeyId::Mouse1});
    DefineButton("Fire3", {KeyId::LeftShift, KeyId::Mouse2});
    DefineButton("Jump", {KeyId::Space});
    DefineButton("Submit", {KeyId::Return});
    DefineButton("Cancel", {KeyId::Escape});
    DefineButton("Lock", {KeyId::Tab});
    DefineButton("Q", {KeyId::Q});
    DefineButton("W", {KeyId::W});
    DefineButton("E", {KeyId::E});
    DefineButton("R", {KeyId::R});
    DefineButton("T", {KeyId::T});
    hookId_ = engine_.AddFrameHook(FramePhase::Input, [this] { Advance(); });
}

Input::~Input() {
    engine_.RemoveFrameHook(hookId_);
}

Input& Input::Of(Engine& engine) {
    if (Input* existing = engine.Find<Input>()) return *existing;
    return engine.Set(std::make_unique<Input>(engine));
}

Input& Input::Current() {
    return Of(Engine::Require());
}

KeyId Input::MouseKey(int button) {
    switch (button) {
        case 0:
            return KeyId::Mouse0;
        case 1:
            return KeyId::Mouse1;
        case 2:
            return KeyId::Mouse2;
        // An unknown button maps to None, whose slot Advance skips, so it reads as not pressed.
        default:
            return KeyId::None;
    }
}

void Input::DefineAxis(InputAxis axis) {
    for (auto& a : axes_)
        if (a.def.name == axis.name) {
            a = {std::move(axis), 0};
            return;
        }
    axes_.push_back({std::move(axis), 0});
}

void Input::DefineButton(std::string name, std::vector<KeyId> keys) {
    for (auto& b : buttons_)
        if (b.name == name) {
            b.keys = std::move(keys);
            return;
        }
    buttons_.push_back({std::move(name), std::move(keys)});
}

// The pointer allows a live definition to be changed, but a later DefineAxis can move the list and
// leave it dangling.
InputAxis* Input::FindAxis(std::string_view name) {
    for (auto& a : axes_)
        if (a.def.name == name) return &a.def;
    return nullptr;
}

const Input::Button* Input::FindButton(std::string_view name) {
    for (auto& b : buttons_)
        if (b.name == name) return &b;
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        Log::Warning("Input button \"" + std::string(name) + "\" is not defined");
    }
    return nullptr;
}

bool Input::GetButton(std::string_view name) {
    Input& in = Current();
    const Button* b = in.FindButton(name);
    return b && std::any_of(b->keys.begin(), b->keys.end(), [&](KeyId k) { return in.Held(k); });
}

// Edges belong to keys, not to the button: pressing Mouse0 with LeftControl already held makes
// "Fire1" go down again.
bool Input::GetButtonDown(std::string_view name) {
    Input& in = Current();
    const Button* b = in.FindButton(name);
    return b && std::any_of(b->keys.begin(), b->keys.end(), [&](KeyId k) { return in.Down(k); });
}

bool Input::GetButtonUp(std::string_view name) {
    Input& in = Current();
    const Button* b = in.FindButton(name);
    return b && std::any_of(b->keys.begin(), b->keys.end(), [&](KeyId k) { return in.Up(k); });
}

float Input::Raw(const InputAxis& axis) const {
    float v = 0;
    if (axis.mouseAxis == 1) {
        v = mouseDelta_.x * axis.sensitivity;
    } else if (axis.mouseAxis == 2) {
        v = mouseDelta_.y * axis.sensitivity;
    } else {
        // A main and an alternative key together still count once, and opposite keys cancel to 0.
        if (Held(axis.positive) || Held(axis.altPositive)) v += 1;
        if (Held(axis.negative) || Held(axis.altNegative)) v -= 1;
    }
    return axis.invert ? -v : v;
}

float Input::GetAxisRaw(std::string_view name) {
    Input& in = Current();
    for (auto& a : in.axes_)
        if (a.def.name == name) return in.Raw(a.def);
    in.FindButton(name);  // the same warning for an unknown name
    return 0;
}

float Input::GetAxis(std::string_view name) {
    Input& in = Current();
    for (auto& a : in.axes_)
        if (a.def.name == name) return a.def.mouseAxis ? in.Raw(a.def) : a.value;
    in.FindButton(name);
    return 0;
}

Touch Input::GetTouch(int index) {
    Input& in = Current();
    if (index < 0 || index >= static_cast<int>(in.touches_.size())) {
        Touch none;
        none.phase = TouchStage::Ended;
        return none;
    }
    return in.touches_[index];
}

void Input::Advance() {
    // Slot 0 is left out: it stands for None and for out-of-range keys, which must never read as
    // pressed. Keys go before the axes, whose targets come from the new held state.
    for (size_t i = 1; i < kKeys; ++i) {
        KeyState& k = keys_[i];
        // Both edges compare with last frame's held value, so held is updated after them. Pressing
        // a key that is already held gives no new down edge.
        k.down = k.pressed && !k.held;
        k.up = k.released && (k.held || k.pressed);
        k.held = k.wantHeld;
        k.pressed = k.released = false;
    }
    mouseDelta_ = Vector2(pendingMouse_.x - mouse_.x, pendingMouse_.y - mouse_.y);
    mouse_ = pendingMouse_;

    const float dt = engine_.GetTime().UnscaledDeltaTime();
    for (auto& a : axes_) {
        if (a.def.mouseAxis) continue;
        float target = Raw(a.def);
        // With a value of -0.6, a target of 1 and a step of 0.3, snapping gives 0.3 in this frame;
        // without it the value would be -0.3.
        if (a.def.snap && target != 0 && a.value != 0 && (target > 0) != (a.value > 0)) a.value = 0;
        a.value = MoveTowards(a.value, target, (target != 0 ? a.def.sensitivity : a.def.gravity) * dt);
    }

    // Touches that ended were visible for one frame and go before new events are applied; those
    // left count as stationary until an event says otherwise.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchStage::Ended || t.phase == TouchStage::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchStage::Stationary;
        t.deltaPosition = {};
    }
    for (auto& e : touchEvents_) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.fingerId; });
        switch (e.kind) {
            case TouchEvent::Kind::Begin:
                // A finger that begins again replaces its old touch, which keeps finger ids unique
                // in the list.
                if (it != touches_.end()) touches_.erase(it);
                touches_.push_back({e.fingerId, e.position, {}, TouchStage::Began});
                break;
            case TouchEvent::Kind::Move:
                if (it == touches_.end()) break;
                // Moves add up: from x 0 to 10 and then 25 gives a delta of 25. A touch that began
                // in this frame stays Began, so its start is still reported.
                it->deltaPosition += e.position - it->position;
                it->position = e.position;
                if (it->phase != TouchStage::Began) it->phase = TouchStage::Moved;
                break;
            case TouchEvent::Kind::End:
                if (it != touches_.end()) it->phase = TouchStage::Ended;
                break;
        }
    }
    touchEvents_.clear();
}

// The pressed flag lasts for one input stage, but wantHeld stays set until ReleaseKey, which is
// what keeps the key held over later frames.
void Input::Scripting::PressKey(KeyId key) {
    KeyState& k = input_.keys_[Index(key)];
    k.pressed = true;
    k.wantHeld = true;
}

void Input::Scripting::ReleaseKey(KeyId key) {
    KeyState& k = input_.keys_[Index(key)];
    k.released = true;
    k.wantHeld = false;
}

void Input::Scripting::MoveMouse(Vector2 to) {
    input_.pendingMouse_ = Vector3(to.x, to.y, 0);
}

// Events are queued, not merged, because Advance replays them in the order scripted.
void Input::Scripting::BeginTouch(int fingerId, Vector2 position) {
    input_.touchEvents_.push_back({TouchEvent::Kind::Begin, fingerId, position});
}

void Input::Scripting::MoveTouch(int fingerId, Vector2 position) {
    input_.touchEvents_.push_back({TouchEvent::Kind::Move, fingerId, position});
}

void Input::Scripting::EndTouch(int fingerId) {
    input_.touchEvents_.push_back({TouchEvent::Kind::End, fingerId, {}});
}

}  // namespace platform
