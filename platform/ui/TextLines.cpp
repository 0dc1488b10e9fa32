/*
 * Keeps paragraphs and rebuilds the label's text from them when something changes. Adding,
 * clearing and scrolling end in UpdateVisibleText, which splits the paragraphs into lines and
 * picks a window of them by the scroll value. It also moves the bar, whose onChange leads back to
 * SetScrollValue; updatingBar_ breaks that loop.
 */
#include "platform/ui/TextLines.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"

namespace platform {

void TextLines::Start() {
    if (ValueBar* bar = scrollBar.Get()) {
        // Held weakly because the delegate sits in the bar's list and may outlive this component.
        std::weak_ptr<Component> self = weak_from_this();
        EventAction::Add(bar->onChange, EventAction([self](const std::any& v) {
                                 auto c = self.lock();
                                 const float* f = std::any_cast<float>(&v);
                                 if (!c || !f) return;
                                 auto* list = static_cast<TextLines*>(c.get());
                                 if (!list->updatingBar_) list->SetScrollValue(*f);
                             }));
    }
    UpdateVisibleText();
}

void TextLines::Add(const std::string& text) {
    paragraphs_.push_back(text);
    // The limit counts paragraphs, not lines; zero or less means no limit.
    while (paragraphHistory > 0 && static_cast<int>(paragraphs_.size()) > paragraphHistory)
        paragraphs_.erase(paragraphs_.begin());
    if (style == Style::Chat) scroll_ = 1;
    UpdateVisibleText();
}

void TextLines::Clear() {
    paragraphs_.clear();
    scroll_ = style == Style::Chat ? 1.0f : 0.0f;
    UpdateVisibleText();
}

void TextLines::SetScrollValue(float value) {
    scroll_ = Clamp01(value);
    UpdateVisibleText();
}

std::vector<std::string> TextLines::Lines() const {
    std::vector<std::string> lines;
    for (auto& p : paragraphs_) {
        size_t start = 0;
        // A trailing newline gives an extra empty line, so "a\n" becomes "a" and "". An empty
        // paragraph is one empty line.
        while (true) {
            size_t nl = p.find('\n', start);
            lines.push_back(p.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    return lines;
}

int TextLines::VisibleLineCount() const {
    TextLabel* l = textLabel.Get();
    if (!l) return 0;
    // At least 1, so the division below cannot be by zero.
    int lineHeight = std::max(1, l->FontSize() + l->SpacingY());
    return std::max(1, l->Height() / lineHeight);
}

void TextLines::UpdateVisibleText() {
    TextLabel* l = textLabel.Get();
    if (!l) return;
    auto lines = Lines();
    int total = static_cast<int>(lines.size());
    int shown = std::min(total, VisibleLineCount());
    int hidden = total - shown;
    // With 30 lines and room for 10, 20 are hidden: scroll 0.5 starts at index 10 and scroll 1 at
    // 20, so the window ends with the last line.
    int first = static_cast<int>(std::lround(scroll_ * hidden));
    std::string text;
    for (int i = first; i < first + shown; ++i)
        text += (i > first ? "\n" : "") + lines[static_cast<size_t>(i)];
    l->SetText(text);
    if (ValueBar* bar = scrollBar.Get()) {
        updatingBar_ = true;
        // When everything fits, the bar rests at the style's end while scroll_ keeps its value.
        bar->SetValue(hidden > 0 ? scroll_ : (style == Style::Chat ? 1.0f : 0.0f));
        updatingBar_ = false;
    }
}

}  // namespace platform
