#pragma once
// What a player sees on the screen, as text: every visible label's shown text and the state of every
// visible button, toggle, text input and bar, in drawing order (panel depth, then widget depth, then
// tree order). A line per entry:
//
//   [Label] Title: 提示
//   [Button] YesButton "是" enabled
//   [Toggle] Agree off            ("disabled" added when it takes no taps)
//   [Input] Name "abc" (default "請輸入") selected
//   [Slider] Volume 0.50
//
// Line breaks inside a text show as "\n".
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SceneObject;

struct UIDumpEntry {
    enum class Kind { Label, Button, Toggle, Input, Slider, ProgressBar, ScrollBar };
    Kind kind = Kind::Label;
    std::string path;   // from the scene root, names joined by '/'
    std::string name;   // the object's name
    std::string text;   // a label's shown text; a button's caption; an input's value
    std::string state;  // "enabled"/"disabled", "on"/"off", a bar's value, an input's default and selection
    int panelDepth = 0;
    int depth = 0;
    std::string ToString() const;
};

class UIScreenDump {
public:
    // The current engine's screen.
    static UIScreenDump Capture();

    const std::vector<UIDumpEntry>& Entries() const { return entries_; }
    std::vector<std::string> Lines() const;
    std::string ToString() const;
    // The labels' shown texts, in drawing order.
    std::vector<std::string> Texts() const;
    // Whether some label shows exactly this text.
    bool ShowsText(std::string_view text) const;
    // The first entry for the object of that name (or path), or null.
    const UIDumpEntry* Find(std::string_view nameOrPath) const;

    // An object's path from its scene root.
    static std::string PathOf(const SceneObject& object);

private:
    std::vector<UIDumpEntry> entries_;
};

}  // namespace platform
