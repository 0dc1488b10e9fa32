/*
 * Keeps named buttons, named axes and two stick positions for an engine, and turns presses into
 * one-frame edges by comparing frame numbers. Writers stamp the current frame on a button and
 * readers compare that stamp with the previous frame, so nothing has to be cleared between frames.
 * The static functions work on the instance held by the engine that Engine::Require returns.
 */
#include "platform/engine/VirtualInput.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace platform {

VirtualInput& VirtualInput::Of(Engine& engine) {
    VirtualInput& v = engine.Single<VirtualInput>();
    v.engine_ = &engine;
    return v;
}

VirtualInput& VirtualInput::Current() {
    return Of(Engine::Require());
}

long VirtualInput::Frame() const {
    return engine_ ? engine_->GetTime().FrameCount() : 0;
}

VirtualInput::Button& VirtualInput::Find(std::string_view name) {
    for (auto& b : buttons_)
        if (b.name == name) return b;
    // Adding a name can move the vector's storage, so a reference from an earlier Find must not be
    // kept across this.
    buttons_.push_back({std::string(name)});
    return buttons_.back();
}

const VirtualInput::Button* VirtualInput::Peek(std::string_view name) const {
    for (auto& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

void VirtualInput::SetButtonDown(std::string_view name) {
    VirtualInput& v = Current();
    Button& b = v.Find(name);
    // A repeated press while held keeps the first stamp, so it makes no second down edge.
    if (b.held) return;
    b.held = true;
    b.downFrame = v.Frame();
}

void VirtualInput::SetButtonUp(std::string_view name) {
    VirtualInput& v = Current();
    Button& b = v.Find(name);
    if (!b.held) return;
    b.held = false;
    b.upFrame = v.Frame();
}

bool VirtualInput::GetButton(std::string_view name) {
    const Button* b = Current().Peek(name);
    return b && b->held;
}

bool VirtualInput::GetButtonDown(std::string_view name) {
    VirtualInput& v = Current();
    const Button* b = v.Peek(name);
    // A press stamped in frame 7 reads true in frame 8: 7 == 8 - 1. The initial stamp of -2 does
    // not match even in frame 0, where the right side is -1.
    return b && b->downFrame == v.Frame() - 1;
}

bool VirtualInput::GetButtonUp(std::string_view name) {
    VirtualInput& v = Current();
    const Button* b = v.Peek(name);
    return b && b->upFrame == v.Frame() - 1;
}

void VirtualInput::SetAxis(std::string_view name, float value) {
    VirtualInput& v = Current();
    // NaN and infinity are stored as 0; finite values are not clamped here, unlike in SetStick.
    if (!std::isfinite(value)) value = 0;
    for (auto& a : v.axes_)
        if (a.name == name) {
            a.value = value;
            return;
        }
    v.axes_.push_back({std::string(name), value});
}

float VirtualInput::GetAxis(std::string_view name) {
    for (auto& a : Current().axes_)
        if (a.name == name) return a.value;
    return 0;
}

void VirtualInput::SetStick(Stick stick, Vector2 position) {
    auto held = [](float v) { return std::isfinite(v) ? Clamp(v, -1, 1) : 0.0f; };
    Current().sticks_[stick == Stick::Left ? 0 : 1] = {held(position.x), held(position.y)};
}

Vector2 VirtualInput::GetStick(Stick stick) {
    return Current().sticks_[stick == Stick::Left ? 0 : 1];
}

}  // namespace platform
