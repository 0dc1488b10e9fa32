/*
 * Stores a label's text and settings and derives from them what is shown: plain text, coloured
 * runs and a printed size. The label's own setters follow one path: leave when nothing changes,
 * store, let ApplyOverflow resize the widget, then mark it for redraw. Sizes are measured on the
 * processed text, so markup takes no room unless it is shown literally.
 */
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Text.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {

// Gives at least one line: empty text is one empty line, and a trailing line break adds another.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

void TextLabel::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    ApplyOverflow();
    MarkForRedraw();
}

void TextLabel::SetSupportEncoding(bool encoding) {
    if (supportEncoding_ == encoding) return;
    supportEncoding_ = encoding;
    ApplyOverflow();
    MarkForRedraw();
}

void TextLabel::SetFontSize(int size) {
    size = std::max(1, size);
    if (fontSize_ == size) return;
    fontSize_ = size;
    ApplyOverflow();
    MarkForRedraw();
}

void TextLabel::SetSpacingY(int spacing) {
    if (spacingY_ == spacing) return;
    spacingY_ = spacing;
    ApplyOverflow();
    MarkForRedraw();
}

void TextLabel::SetOverflow(TextLabelOverflow overflow) {
    if (overflow_ == overflow) return;
    overflow_ = overflow;
    ApplyOverflow();
    MarkForRedraw();
}

std::string TextLabel::ProcessedText() const {
    std::string shown = supportEncoding_ ? UIText::StripMarkup(text_) : text_;
    if (maxLineCount <= 0) return shown;
    auto lines = SplitLines(shown);
    if (static_cast<int>(lines.size()) <= maxLineCount) return shown;
    std::string cut;
    for (int i = 0; i < maxLineCount; ++i)
        cut += (i ? "\n" : "") + lines[static_cast<size_t>(i)];
    return cut;
}

std::vector<UITextRun> TextLabel::Runs() const {
    Color tint = GetColor() * UISystem::Get().textTint;
    // Parsed with white as the base, so multiplying by the tint afterwards applies it once to
    // marked and unmarked text alike.
    auto runs = UIText::Parse(text_, Color::White(), supportEncoding_);
    for (auto& r : runs)
        r.color = r.color * tint;
    return runs;
}

Vector2 TextLabel::PrintedSize() const {
    auto lines = SplitLines(ProcessedText());
    float widest = 0;
    for (auto& line : lines) {
        float w = 0;
        for (size_t i = 0; i < line.size();) {
            const Utf8Step step = Utf8At(line, i);
            // At font size 20, two ASCII characters and one other take 10 + 10 + 20 = 40. A broken
            // byte counts as full width.
            w += step.valid && step.codePoint < 0x80 ? fontSize_ * 0.5f : static_cast<float>(fontSize_);
            i += step.valid ? step.length : 1;
        }
        widest = std::max(widest, w);
    }
    float n = static_cast<float>(lines.size());
    // Spacing goes between lines only: three lines at size 20 and spacing 4 take 60 + 8 = 68.
    return {widest, n * fontSize_ + (n - 1) * spacingY_};
}

bool TextLabel::IsVisible() const {
    return !text_.empty() && WidgetBase::IsVisible();
}

void TextLabel::SnapToPixels() {
    Vector2 s = PrintedSize();
    SetDimensions(static_cast<int>(std::ceil(s.x)), static_cast<int>(std::ceil(s.y)));
}

Color TextLabel::SharedTint() {
    return UISystem::Get().textTint;
}

void TextLabel::SetSharedTint(Color tint) {
    UISystem::Get().textTint = tint;
}

void TextLabel::ApplyOverflow() {
    Vector2 s = PrintedSize();
    // Rounded up so the text fits: one ASCII character at size 21 is 10.5 wide and gets 11. The
    // shrink and clamp modes leave the dimensions alone.
    if (overflow_ == TextLabelOverflow::ResizeFreely)
        SetDimensions(static_cast<int>(std::ceil(s.x)), static_cast<int>(std::ceil(s.y)));
    else if (overflow_ == TextLabelOverflow::ResizeHeight)
        SetHeight(static_cast<int>(std::ceil(s.y)));
}

}  // namespace platform
