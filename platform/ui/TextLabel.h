#pragma once
// A text widget. Colour markup in the text is interpreted when it is shown, unless the label is set to
// show its text literally. The shown colour of each run is the markup colour times the label's colour
// times the toolkit's shared text tint.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIText.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

enum class TextLabelOverflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
enum class UITextAlignment { Automatic, Left, Center, Right, Justified };

class TextLabel : public WidgetBase {
public:
    std::string fontName;
    UITextAlignment alignment = UITextAlignment::Automatic;
    // 0 for no limit.
    int maxLineCount = 0;

    const std::string& Text() const { return text_; }
    // Copied into the label's own text, whose storage is kept: a changing number costs no allocation.
    void SetText(std::string_view text);
    // Markup interpreted (true) or shown as typed (false).
    bool SupportEncoding() const { return supportEncoding_; }
    void SetSupportEncoding(bool encoding);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    int SpacingY() const { return spacingY_; }
    void SetSpacingY(int spacing);
    TextLabelOverflow Overflow() const { return overflow_; }
    void SetOverflow(TextLabelOverflow overflow);

    // The text as a player sees it: markup taken out, or as typed when shown literally; cut to
    // maxLineCount lines.
    std::string ProcessedText() const;
    // The shown text in runs of one colour and style, tinted.
    std::vector<UITextRun> Runs() const;
    // The size the text takes: half the font size for each ASCII character, the whole font size for
    // any other, one font size plus the spacing for each line.
    Vector2 PrintedSize() const;
    // A label with no text shows nothing.
    bool IsVisible() const override;
    // Sizes the label to its printed size.
    void SnapToPixels() override;

    // The toolkit's shared text tint (UISystem::textTint) of the current engine.
    static Color SharedTint();
    static void SetSharedTint(Color tint);

private:
    void ApplyOverflow();

    std::string text_;
    bool supportEncoding_ = true;
    int fontSize_ = 20;
    int spacingY_ = 0;
    TextLabelOverflow overflow_ = TextLabelOverflow::ShrinkContent;
};

}  // namespace platform
