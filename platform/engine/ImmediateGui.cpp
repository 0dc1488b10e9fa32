/*
 * Records an immediate-mode interface instead of painting it: each drawing call fills one command
 * that can be read until the next pass. Components join the draw list when enabled; once a frame
 * the engine hook runs Pass, which rewinds the commands, lets the listed components draw and then
 * runs the queued callbacks. A click is one pending point shared by the buttons: the first one
 * drawn that contains it uses it up, and Pass clears it before the callbacks start.
 */
#include "platform/engine/ImmediateGui.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace platform {

// ---- GuiComponent ----

void GuiComponent::WhenEnabled() {
    auto& gui = ImmediateGui::Of(Object().Manager().GetEngine());
    for (auto& w : gui.drawers_)
        if (w.lock().get() == this) return;
    // Re-enabling appends at the end, so components draw in the order they were last enabled; the
    // weak pointer does not keep them alive.
    gui.drawers_.push_back(std::static_pointer_cast<GuiComponent>(shared_from_this()));
}

void GuiComponent::WhenDisabled() {
    auto& gui = ImmediateGui::Of(Object().Manager().GetEngine());
    // The slot is emptied, not erased: DrawGui may disable a component while Pass walks the list
    // by index, and erasing would shift the next one out of its turn.
    for (auto& w : gui.drawers_)
        if (w.lock().get() == this) w.reset();
}

// ---- ImmediateGui ----

ImmediateGui::ImmediateGui(Engine& engine) : engine_(engine) {
    hookId_ = engine_.AddFrameHook(FramePhase::Destroy, [this] { Pass(); });
}

ImmediateGui::~ImmediateGui() {
    engine_.RemoveFrameHook(hookId_);
}

ImmediateGui& ImmediateGui::Of(Engine& engine) {
    if (ImmediateGui* existing = engine.Find<ImmediateGui>()) return *existing;
    return engine.Set(std::make_unique<ImmediateGui>(engine));
}

ImmediateGui& ImmediateGui::Current() {
    return Of(Engine::Require());
}

// The pointer leads into reused storage: read it before the next pass refills the slot or a
// growing list moves it.
const GuiCommand* ImmediateGui::Find(std::string_view text) const {
    for (const GuiCommand& c : *this)
        if (c.text == text) return &c;
    return nullptr;
}

void ImmediateGui::Click(Vector2 point) {
    hasClick_ = true;
    click_ = point;
}

bool ImmediateGui::ClickButton(std::string_view text) {
    for (const GuiCommand& c : *this)
        if (c.kind == GuiCommand::Kind::Button && c.text == text) {
            // For {10, 40, 250, 20} this gives (135, 50). The click keeps just the point, not the
            // button.
            Click({c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2});
            return true;
        }
    return false;
}

void ImmediateGui::AtEndOfFrame(std::function<void()> callback) {
    if (callback) endOfFrame_.push_back(std::move(callback));
}

// The reference holds only until the next call, which may reallocate the vector. A reused slot
// still has its old command, so every field must be reset here.
GuiCommand& ImmediateGui::Record(GuiCommand::Kind kind, const Rect& rect, std::string_view text) {
    // Slots are reused from pass to pass, so a steady interface allocates nothing.
    if (count_ == commands_.size()) commands_.emplace_back();
    GuiCommand& c = commands_[count_++];
    c.kind = kind;
    c.rect = rect;
    c.text.assign(text);
    c.style = {};
    c.tint = color;
    c.texture.reset();
    c.material.reset();
    c.materialColor = Color::White();
    c.clicked = false;
    return c;
}

bool ImmediateGui::TakeClick(const Rect& rect) {
    if (!hasClick_ || !rect.Contains(click_)) return false;
    hasClick_ = false;
    return true;
}

void ImmediateGui::Pass() {
    count_ = 0;
    ++passes_;
    color = Color::White();
    bool dropped = false;
    // Indexed with a fresh size check because DrawGui may enable a component and grow the list;
    // the newcomer then draws in this same pass.
    for (size_t i = 0; i < drawers_.size(); ++i) {
        auto d = drawers_[i].lock();
        if (!d) {
            dropped = true;
            continue;
        }
        if (!d->IsDestroyed() && d->IsActiveAndEnabled()) d->DrawGui();
    }
    if (dropped) std::erase_if(drawers_, [](auto& w) { return w.expired(); });
    hasClick_ = false;
    // Callbacks added while these run wait for the next frame's end.
    running_.swap(endOfFrame_);
    for (auto& callback : running_)
        callback();
    running_.clear();
}

// ---- GUI ----

void GUI::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
    ImmediateGui::Current().Record(GuiCommand::Kind::Label, rect, text).style = style;
}

void GUI::Box(const Rect& rect, std::string_view text) {
    ImmediateGui::Current().Record(GuiCommand::Kind::Box, rect, text);
}

bool GUI::Button(const Rect& rect, std::string_view text) {
    ImmediateGui& gui = ImmediateGui::Current();
    GuiCommand& c = gui.Record(GuiCommand::Kind::Button, rect, text);
    c.clicked = gui.TakeClick(rect);
    return c.clicked;
}

void GUI::DrawTexture(const Rect& rect, const TexturePtr& texture) {
    ImmediateGui::Current().Record(GuiCommand::Kind::Texture, rect, {}).texture = texture;
}

void GUI::DrawFullScreenQuad(const MaterialPtr& material) {
    Engine& engine = Engine::Require();
    const Screen& screen = engine.Single<Screen>();
    GuiCommand& c = ImmediateGui::Of(engine).Record(
        GuiCommand::Kind::FullScreenQuad,
        {0, 0, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())}, {});
    c.material = material;
    // A null material still records the quad, with a white colour and no texture.
    if (material) {
        c.materialColor = material->color();
        c.texture = material->mainTexture();
    }
}

Color GUI::GetColor() {
    return ImmediateGui::Current().color;
}

void GUI::SetColor(Color color) {
    ImmediateGui::Current().color = color;
}

}  // namespace platform
