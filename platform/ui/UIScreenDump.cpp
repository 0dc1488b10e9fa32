/*
 * Walks the scene tree once, turns each visible label and control into an entry, then sorts the
 * entries into drawing order. Capture does the collecting: a label answers for its own visibility
 * and depth, while a control asks ShownAt, which looks at the widgets on and below its object.
 * Entries hold copied strings and numbers and no pointers into the scene, so a dump keeps
 * describing the moment it was taken while the scene moves on. The reading methods work from that
 * sorted list alone, which is why "first" in them means drawn first.
 */
#include "platform/ui/UIScreenDump.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

#include "platform/engine/SceneManager.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/ToggleSwitch.h"

namespace platform {

namespace {

// Keeps an entry on one line: "a\r\nb" becomes a, a backslash, n, b. Quotes and backslashes pass
// through as they are.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

const char* KindName(UIDumpEntry::Kind k) {
    switch (k) {
        case UIDumpEntry::Kind::Label:
            return "Label";
        case UIDumpEntry::Kind::Button:
            return "Button";
        case UIDumpEntry::Kind::Toggle:
            return "Toggle";
        case UIDumpEntry::Kind::Input:
            return "Input";
        case UIDumpEntry::Kind::Slider:
            return "Slider";
        case UIDumpEntry::Kind::ProgressBar:
            return "ProgressBar";
        case UIDumpEntry::Kind::ScrollBar:
            return "ScrollBar";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a kind added without a name.
    return "";
}

// An entry with its object's position in the tree, which is needed for sorting only and is dropped
// afterwards.
struct Placed {
    UIDumpEntry entry;
    int order;
};

// The lowest visible widget on the object or below it: where a control is drawn. False when none is
// visible; a control without any widget counts as shown at depth 0 of its panel.
bool ShownAt(const SceneObject& o, int& panelDepth, int& depth) {
    // Two flags, because "has widgets but none is visible" means hidden, while "has no widget at
    // all" falls through to the panel check below.
    bool any = false, hasWidget = false;
    // A std::function, since the lambda has to call itself for the children.
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& s) {
        // Cuts off the whole subtree, so widgets under an inactive child don't even count for
        // hasWidget.
        if (s.IsDestroyed() || !s.ActiveInHierarchy()) return;
        for (WidgetBase* w : s.GetComponents<WidgetBase>()) {
            hasWidget = true;
            if (!w->IsVisible()) continue;
            WidgetPanel* p = w->Panel();
            int pd = p ? p->Depth() : 0;
            int wd = w->Depth();
            // Panel depth decides first: panel 0 with widget depth 9 lies below panel 10 with
            // widget depth 1. Testing any first keeps the caller's old values out of the
            // comparison.
            if (!any || std::tie(pd, wd) < std::tie(panelDepth, depth)) {
                panelDepth = pd;
                depth = w->Depth();
            }
            any = true;
        }
        for (auto& c : s.Children())
            walk(*c);
    };
    walk(o);
    if (hasWidget) return any;
    WidgetPanel* p = WidgetPanel::Find(o);
    // A panel that is switched off or faded to 0.001 or less hides the control. With no panel
    // above, it counts as shown at depth 0 of panel depth 0.
    if (p && (!p->IsActiveAndEnabled() || p->FinalAlpha() <= 0.001f)) return false;
    panelDepth = p ? p->Depth() : 0;
    depth = 0;
    return true;
}

// The first visible label on the object or below it, for a control's caption.
std::string CaptionOf(const SceneObject& o) {
    for (TextLabel* l : o.GetComponentsInChildren<TextLabel>())
        if (l->IsVisible()) return l->ProcessedText();
    // A button without a visible label ends here, and ToString then leaves the quotes out.
    return "";
}

// Two decimals, so 0.5 reads "0.50". Text beyond 31 characters is cut off by snprintf instead of
// running past the buffer.
std::string FormatValue(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

std::string UIDumpEntry::ToString() const {
    std::string line = std::string("[") + KindName(kind) + "] " + name;
    switch (kind) {
        case Kind::Label:
            return line + ": " + Escape(text);
        case Kind::Button:
            if (!text.empty()) line += " \"" + Escape(text) + "\"";
            return line + " " + state;
        case Kind::Input:
            // The quotes stay even around an empty value, unlike a button's caption, so an empty
            // input still shows that it holds nothing.
            line += " \"" + Escape(text) + "\"";
            return state.empty() ? line : line + " " + state;
        default:
            return line + " " + state;
    }
}

std::string UIScreenDump::PathOf(const SceneObject& object) {
    std::string path = object.Name();
    // Puts each parent in front: "Confirm", "Dialog/Confirm", "UI Root/Dialog/Confirm". Siblings
    // of the same name get the same path.
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

UIScreenDump UIScreenDump::Capture() {
    std::vector<Placed> placed;
    int order = 0;
    auto add = [&](const SceneObject& o, UIDumpEntry::Kind kind, std::string text, std::string state,
                   int panelDepth, int depth) {
        UIDumpEntry e;
        e.kind = kind;
        e.path = PathOf(o);
        e.name = o.Name();
        e.text = std::move(text);
        e.state = std::move(state);
        e.panelDepth = panelDepth;
        e.depth = depth;
        placed.push_back({std::move(e), order});
    };
    Scenes().ForEachObject(
        [&](SceneObject& o) {
            // Counts every object visited, with or without entries. All entries of one object
            // share the number.
            ++order;
            // ShownAt writes these only when it returns true, so they are read only after such a
            // call.
            int pd = 0, d = 0;
            for (TextLabel* l : o.GetComponents<TextLabel>()) {
                if (!l->IsVisible()) continue;
                WidgetPanel* p = l->Panel();
                add(o, UIDumpEntry::Kind::Label, l->ProcessedText(), "", p ? p->Depth() : 0, l->Depth());
            }
            // A toggle's button is part of the toggle: one line, with "disabled" when it takes no taps.
            auto* button = o.GetComponent<PushButton>();
            auto toggles = o.GetComponents<ToggleSwitch>();
            for (ToggleSwitch* t : toggles) {
                if (!ShownAt(o, pd, d)) continue;
                // A toggle without a button on its object is judged by its own state alone.
                bool off = !t->IsActiveAndEnabled() || (button && !button->IsEnabled());
                std::string state = std::string(t->Value() ? "on" : "off") + (off ? " disabled" : "");
                add(o, UIDumpEntry::Kind::Toggle, "", state, pd, d);
            }
            // Depends on the object having a toggle, not on that toggle being shown: a hidden
            // toggle doesn't bring its button back as a separate line.
            if (toggles.empty())
                for (PushButton* b : o.GetComponents<PushButton>())
                    if (ShownAt(o, pd, d))
                        add(o, UIDumpEntry::Kind::Button, CaptionOf(o),
                            b->IsEnabled() ? "enabled" : "disabled", pd, d);
            for (TextInput* in : o.GetComponents<TextInput>()) {
                // A switched-off input leaves the dump altogether, and so does a bar below,
                // whereas toggles and buttons stay listed as "disabled".
                if (!in->IsActiveAndEnabled() || !ShownAt(o, pd, d)) continue;
                std::string state;
                if (!in->DefaultText().empty()) state = "(default \"" + Escape(in->DefaultText()) + "\")";
                // The space is needed only after a default text: "selected" alone, but "(default
                // \"x\") selected" together.
                if (in->IsSelected()) state += state.empty() ? "selected" : " selected";
                add(o, UIDumpEntry::Kind::Input, in->Value(), state, pd, d);
            }
            for (ValueBar* bar : o.GetComponents<ValueBar>()) {
                if (!bar->IsActiveAndEnabled() || !ShownAt(o, pd, d)) continue;
                // Scroll bars are tested first, so a bar that matched both casts would read as
                // ScrollBar. One that matches neither is a ProgressBar.
                auto kind = dynamic_cast<ScrollListBar*>(bar) ? UIDumpEntry::Kind::ScrollBar
                            : dynamic_cast<DragSlider*>(bar)  ? UIDumpEntry::Kind::Slider
                                                            : UIDumpEntry::Kind::ProgressBar;
                add(o, kind, "", FormatValue(bar->Value()), pd, d);
            }
        },
        false);
    // Entries of one object at the same depths compare equal. The stable sort leaves them as they
    // were added: labels, toggle or button, inputs, bars.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.entry.panelDepth, a.entry.depth, a.order) <
               std::tie(b.entry.panelDepth, b.entry.depth, b.order);
    });
    UIScreenDump dump;
    for (auto& p : placed)
        dump.entries_.push_back(std::move(p.entry));
    return dump;
}

std::vector<std::string> UIScreenDump::Lines() const {
    std::vector<std::string> lines;
    for (auto& e : entries_)
        lines.push_back(e.ToString());
    return lines;
}

// Every line ends with a line break, the last one too; an empty dump gives an empty string.
std::string UIScreenDump::ToString() const {
    std::string out;
    for (auto& e : entries_)
        out += e.ToString() + "\n";
    return out;
}

// These are the raw texts: a line break is a real one here, not the "\n" pair that Lines shows.
std::vector<std::string> UIScreenDump::Texts() const {
    std::vector<std::string> texts;
    for (auto& e : entries_)
        if (e.kind == UIDumpEntry::Kind::Label) texts.push_back(e.text);
    return texts;
}

bool UIScreenDump::ShowsText(std::string_view text) const {
    for (auto& e : entries_)
        if (e.kind == UIDumpEntry::Kind::Label && e.text == text) return true;
    return false;
}

// The pointer leads into this dump's own list, so it is good only until the dump is destroyed or
// assigned to. With several objects of one name, a full path narrows the choice.
const UIDumpEntry* UIScreenDump::Find(std::string_view nameOrPath) const {
    for (auto& e : entries_)
        if (e.name == nameOrPath || e.path == nameOrPath) return &e;
    return nullptr;
}

}  // namespace platform
