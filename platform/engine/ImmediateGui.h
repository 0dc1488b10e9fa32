#pragma once
// The immediate-mode layer: debug labels, boxes, buttons, textures and full-screen quads drawn by
// code every frame, and callbacks run once at the end of the frame. It runs after the frame's deferred
// destroys: first every enabled GuiComponent's DrawGui, then the end-of-frame callbacks. Headless, so
// every draw is recorded (kept until the next pass) for tests to read, and button clicks are scripted.
//
//   class Panel : public GuiComponent {
//       void DrawGui() override {
//           if (GUI::Button({10, 10, 250, 20}, "Pause")) Pause();
//           GUI::Label({270, 10, 200, 30}, "Volume: 1");
//       }
//   };
//   ImmediateGui::Current().ClickButton("Pause");   // pressed in the next pass
//
// Rectangles are pixels from the top-left corner of the screen.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace platform {

class Engine;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct GuiStyle {
    int fontSize = 0;  // 0: the default size
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor = Color::White();
};

struct GuiCommand {
    enum class Kind { Label, Box, Button, Texture, FullScreenQuad };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    GuiStyle style;
    // GUI::color when drawn.
    Color tint;
    TexturePtr texture;
    // A quad's material, and its "_Color" when drawn (the material may change afterwards).
    MaterialPtr material;
    Color materialColor;
    // A button that answered a click.
    bool clicked = false;
};

// A component that draws on the immediate-mode layer. A subclass that overrides WhenEnabled or WhenDisabled
// calls this class's own.
class GuiComponent : public Component {
public:
    virtual void DrawGui() = 0;

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;
};

class ImmediateGui {
public:
    explicit ImmediateGui(Engine& engine);
    ~ImmediateGui();
    ImmediateGui(const ImmediateGui&) = delete;
    ImmediateGui& operator=(const ImmediateGui&) = delete;

    static ImmediateGui& Current();
    static ImmediateGui& Of(Engine& engine);

    // What was drawn since the last pass began.
    const GuiCommand* begin() const { return commands_.data(); }
    const GuiCommand* end() const { return commands_.data() + count_; }
    size_t CommandCount() const { return count_; }
    // The first command showing exactly this text; null when none.
    const GuiCommand* Find(std::string_view text) const;
    long PassCount() const { return passes_; }

    // A click at a point, answered by the first button containing it in the next pass.
    void Click(Vector2 point);
    // Clicks the middle of the button that showed `text` in the last pass; false when there was none.
    bool ClickButton(std::string_view text);

    // Runs once, at the end of this frame (of the next one when an end-of-frame callback asks).
    void AtEndOfFrame(std::function<void()> callback);

    // Drawing; the GUI facade calls these.
    GuiCommand& Record(GuiCommand::Kind kind, const Rect& rect, std::string_view text);
    bool TakeClick(const Rect& rect);
    Color color = Color::White();

private:
    friend class GuiComponent;
    void Pass();

    Engine& engine_;
    int hookId_ = 0;
    std::vector<GuiCommand> commands_;
    size_t count_ = 0;
    long passes_ = 0;
    bool hasClick_ = false;
    Vector2 click_;
    std::vector<std::weak_ptr<GuiComponent>> drawers_;
    std::vector<std::function<void()>> endOfFrame_;
    std::vector<std::function<void()>> running_;
};

// The drawing operations, on the current engine's layer.
class GUI {
public:
    static void Label(const Rect& rect, std::string_view text, const GuiStyle& style = {});
    static void Box(const Rect& rect, std::string_view text);
    // True when a click landed on the button in this pass.
    static bool Button(const Rect& rect, std::string_view text);
    static void DrawTexture(const Rect& rect, const TexturePtr& texture);
    // The material over the whole screen (the screen's size in pixels).
    static void DrawFullScreenQuad(const MaterialPtr& material);
    static Color GetColor();
    static void SetColor(Color color);
};

}  // namespace platform
