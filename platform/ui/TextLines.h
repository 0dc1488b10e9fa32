#pragma once
// A scrolling list of text lines (a chat box) shown through one label. Lines keep their colour markup,
// which the label interprets. The label shows as many of the latest lines as fit its height, moved back
// by the scroll value; a scroll bar, when set, follows it and scrolls it.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {

class TextLabel;
class ValueBar;

class TextLines : public Component {
public:
    enum class Style { Text, Chat };

    Handle<TextLabel> textLabel;
    Handle<ValueBar> scrollBar;
    static constexpr auto CopyMembers() {
        return CopyRemapped(&TextLines::textLabel, &TextLines::scrollBar);
    }
    // Chat: the newest line at the bottom, scroll value 1 is the newest; Text: scroll value 0 is the top.
    Style style = Style::Chat;
    // Lines kept; the oldest go first.
    int paragraphHistory = 100;

    void Add(const std::string& text);
    void Clear();
    const std::vector<std::string>& Paragraphs() const { return paragraphs_; }
    // 0..1 over the lines that do not fit.
    float ScrollValue() const { return scroll_; }
    void SetScrollValue(float value);
    // Lines that fit the label (all of them when the label has no height to speak of).
    int VisibleLineCount() const;
    void UpdateVisibleText();

protected:
    void Start() override;

private:
    std::vector<std::string> Lines() const;

    std::vector<std::string> paragraphs_;
    float scroll_ = 1;
    bool updatingBar_ = false;
};

}  // namespace platform
