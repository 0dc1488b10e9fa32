#pragma once
// Text markup as labels show it: "[rrggbb]" or "[rrggbbaa]" starts a colour and "[-]" returns to the
// one before; "[b]", "[i]", "[u]", "[s]", "[sub]", "[sup]", "[url=...]" with their closing forms, and
// "[c]"/"[/c]" (ignore colours) are styles. "[[" shows one "[" and starts nothing (Escape makes any text
// show as typed). A bracket that is none of these is shown as typed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// A stretch of shown text in one colour and style.
struct UITextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const UITextRun&) const = default;
};

class UIText {
public:
    // The text as runs. Without `encoding` the markup is shown literally, as one run in `base`.
    static std::vector<UITextRun> Parse(std::string_view text, Color base, bool encoding = true);
    // The text as shown with markup interpreted: every recognised tag taken out.
    static std::string StripMarkup(std::string_view text);
    // The text with every "[" doubled: shown with markup interpreted, it reads as typed, so text from
    // elsewhere can be wrapped in markup without changing colours or closing the wrap.
    static std::string Escape(std::string_view text);
    // "[rrggbb]" for a colour.
    static std::string EncodeColor(Color c);
    // Code points, counting each byte of a broken sequence as one.
    static size_t CharacterCount(std::string_view text);
    // The first `count` code points.
    static std::string Left(std::string_view text, size_t count);

    // Length of the tag at the start of `text`, or 0 when it starts no tag. Reports what the tag does.
    struct Tag {
        enum class Kind { Color, PopColor, Bold, Italic, Underline, Strike, Other, IgnoreColor, UseColor };
        Kind kind = Kind::Other;
        bool closing = false;
        Color color;
        bool hasAlpha = false;
    };
    static size_t ParseTag(std::string_view text, Tag& tag);
};

}  // namespace platform
