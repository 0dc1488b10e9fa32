#pragma once
// The toolkit's state in one engine: the screen, the shared text tint, atlases by name, queued finger
// and keyboard input, the touches in progress, the selection, and the cameras, toggles and tweeners
// that the frame stages walk. Made on first use; it hooks the input stage (touches) and the animate
// stage (tweeners) of its engine.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Handle.h"

namespace platform {

class Component;
class Engine;
class SceneObject;
class ImageAtlas;

enum class UIKey { Return, Backspace, Escape, Tab };

// Whether releasing a touch clicks what it pressed.
enum class UIClickNotification {
    None,          // never
    Always,        // when released over what it pressed
    BasedOnDelta,  // the usual rule: also only when it moved no further than the camera's click threshold
};

// One finger on the screen. Positions are screen pixels from the bottom-left corner.
struct UITouch {
    int finger = 0;
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;                // of the latest movement
    Vector2 totalDelta;           // since the press, summed from the movements
    Handle<SceneObject> pressed;  // what the press landed on
    Handle<SceneObject> current;  // what lies under the finger now
    double pressTime = 0;         // real seconds since start-up
    bool isPressed = false;
    bool dragStarted = false;
    bool longPressFired = false;
    UIClickNotification clickNotification = UIClickNotification::BasedOnDelta;
};

struct WidgetInputEvent {
    enum class Kind { Press, Move, Release, Text, Key };
    Kind kind = Kind::Press;
    int finger = 0;
    Vector2 position;
    std::string text;
    UIKey key = UIKey::Return;
};

class UISystem {
public:
    UISystem();
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The current engine's (made on first use).
    static UISystem& Get();

    // The screen in pixels; 720 x 1280 until set.
    Vector2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vector2 size);

    // Multiplies the colour of every label's text.
    Color textTint = Color::White();

    // Atlases by name; a later one of the same name replaces the earlier.
    void RegisterAtlas(std::shared_ptr<ImageAtlas> atlas);
    std::shared_ptr<ImageAtlas> FindAtlas(const std::string& name) const;

    // Input handled at the input stage of the next frame, in the order queued.
    void Queue(WidgetInputEvent event) { queue_.push_back(std::move(event)); }
    bool HasQueuedInput() const { return !queue_.empty(); }

    // The touch being handled right now (null outside touch handling) and the latest touch position.
    UITouch* CurrentTouch() const { return currentTouch_; }
    Vector2 LastTouchPosition() const { return lastTouchPosition_; }
    // A finger that is down, or null.
    const UITouch* FindTouch(int finger) const;

private:
    friend class WidgetCamera;
    friend class ToggleSwitch;
    friend class PropertyTween;

    // Drops entries whose component is gone.
    static void Prune(std::vector<std::weak_ptr<Component>>& list);

    Engine* engine_ = nullptr;
    int inputHook_ = 0;
    int animateHook_ = 0;
    Vector2 screenSize_{720, 1280};
    std::map<std::string, std::shared_ptr<ImageAtlas>> atlases_;
    std::deque<WidgetInputEvent> queue_;
    std::map<int, UITouch> touches_;
    UITouch* currentTouch_ = nullptr;
    Component* currentCamera_ = nullptr;
    Vector2 lastTouchPosition_;
    Handle<SceneObject> selected_;
    std::vector<std::weak_ptr<Component>> cameras_;
    std::vector<std::weak_ptr<Component>> toggles_;
    std::vector<std::weak_ptr<Component>> tweeners_;
};

}  // namespace platform
