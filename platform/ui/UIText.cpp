/*
 * Reads bracket markup from left to right and gives either styled runs or plain text. Parse and
 * StripMarkup go through the same steps: an escaped bracket is tested first, then ParseTag, and
 * what that rejects is copied byte by byte. ParseTag alone decides what is a tag, so both agree on
 * which characters are shown. The counting methods work on code points and know no markup, so tags
 * count toward their length.
 */
#include "platform/ui/UIText.h"

#include "platform/core/Text.h"

namespace platform {

namespace {
// The caller must pass an i inside the text; only the following position is checked here.
bool IsEscapedBracket(std::string_view text, size_t i) {
    return text[i] == '[' && i + 1 < text.size() && text[i + 1] == '[';
}

// Bytes of the code point at `i`; 1 for a byte that starts no well-formed sequence.
size_t CodePointBytes(std::string_view text, size_t i) {
    const Utf8Step step = Utf8At(text, i);
    // At least 1 even for a broken sequence, which keeps the counting loops moving.
    return step.valid ? step.length : 1;
}

}  // namespace

size_t UIText::ParseTag(std::string_view text, Tag& tag) {
    if (text.empty() || text[0] != '[') return 0;
    // The first "]" ends the tag: "[b]x" has the body "b" and the length 3.
    size_t close = text.find(']');
    if (close == std::string_view::npos) return 0;
    std::string_view body = text.substr(1, close - 1);
    size_t length = close + 1;
    tag = Tag{};
    if (body == "-") {
        tag.kind = Tag::Kind::PopColor;
        return length;
    }
    struct Named {
        std::string_view name;
        Tag::Kind kind;
    };
    // "sub", "sup" and "url" are recognised so that they disappear from the shown text, but they
    // change nothing in a run.
    static const Named named[] = {{"b", Tag::Kind::Bold},      {"i", Tag::Kind::Italic},
                                  {"u", Tag::Kind::Underline}, {"s", Tag::Kind::Strike},
                                  {"sub", Tag::Kind::Other},   {"sup", Tag::Kind::Other},
                                  {"url", Tag::Kind::Other},   {"c", Tag::Kind::IgnoreColor}};
    bool closing = !body.empty() && body[0] == '/';
    std::string_view name = closing ? body.substr(1) : body;
    for (const auto& n : named) {
        // An address is accepted in the opening form only: "[/url=x]" is no tag and stays visible.
        if (name == n.name || (!closing && n.name == "url" && name.starts_with("url="))) {
            tag.kind = n.kind;
            tag.closing = closing;
            // "[/c]" gets a kind of its own, so Parse can switch on the kind without looking at
            // closing.
            if (n.kind == Tag::Kind::IgnoreColor && closing) tag.kind = Tag::Kind::UseColor;
            return length;
        }
    }
    // Six digits leave the alpha open, eight set it. A body of that length that FromHex rejects
    // stays ordinary text.
    if (!closing && (body.size() == 6 || body.size() == 8)) {
        Color c;
        if (Color::FromHex(body, c)) {
            tag.kind = Tag::Kind::Color;
            tag.color = c;
            tag.hasAlpha = body.size() == 8;
            return length;
        }
    }
    return 0;
}

std::vector<UITextRun> UIText::Parse(std::string_view text, Color base, bool encoding) {
    std::vector<UITextRun> runs;
    if (!encoding) {
        if (!text.empty()) runs.push_back({std::string(text), base});
        return runs;
    }
    // A stack with the base colour at the bottom. Surplus "[-]" tags never remove it, so back()
    // always has something to return.
    std::vector<Color> colors{base};
    UITextRun style{{}, base};
    bool ignoreColor = false;
    // Does nothing without collected text, so tags in a row make no empty runs. The style itself
    // carries over to the next run.
    auto flush = [&] {
        if (style.text.empty()) return;
        runs.push_back(style);
        style.text.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (IsEscapedBracket(text, i)) {
            style.text += '[';
            i += 2;
            continue;
        }
        Tag tag;
        size_t n = text[i] == '[' ? ParseTag(text.substr(i), tag) : 0;
        if (n == 0) {
            style.text += text[i++];
            continue;
        }
        // Must come before the switch: the text collected so far belongs to the old style.
        flush();
        switch (tag.kind) {
            case Tag::Kind::Color: {
                Color c = tag.color;
                // "[ff0000]" inside a colour of alpha 0.5 gives red at 0.5, so markup doesn't undo
                // a fade.
                if (!tag.hasAlpha) c.a = colors.back().a;
                colors.push_back(c);
                break;
            }
            case Tag::Kind::PopColor:
                if (colors.size() > 1) colors.pop_back();
                break;
            case Tag::Kind::Bold:
                // A flag, not a count: one "[/b]" ends bold however many "[b]" came before.
                style.bold = !tag.closing;
                break;
            case Tag::Kind::Italic:
                style.italic = !tag.closing;
                break;
            case Tag::Kind::Underline:
                style.underline = !tag.closing;
                break;
            case Tag::Kind::Strike:
                style.strikethrough = !tag.closing;
                break;
            case Tag::Kind::IgnoreColor:
                ignoreColor = true;
                break;
            case Tag::Kind::UseColor:
                ignoreColor = false;
                break;
            case Tag::Kind::Other:
                break;
        }
        // The stack keeps changing while colours are ignored: in "[c][ff0000]a[/c]b" the a has the
        // base colour and the b is red.
        style.color = ignoreColor ? base : colors.back();
        i += n;
    }
    flush();
    return runs;
}

std::string UIText::StripMarkup(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (IsEscapedBracket(text, i)) {
            out += '[';
            i += 2;
            continue;
        }
        Tag tag;
        size_t n = text[i] == '[' ? ParseTag(text.substr(i), tag) : 0;
        if (n == 0) {
            // Copying single bytes keeps UTF-8 intact, since "[" never occurs inside a longer
            // sequence.
            out += text[i++];
        } else {
            i += n;
        }
    }
    return out;
}

std::string UIText::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // "[b]" becomes "[[b]", which StripMarkup turns back into "[b]". A lone "]" starts nothing
        // and needs no doubling.
        if (c == '[') out += '[';
    }
    return out;
}

std::string UIText::EncodeColor(Color c) {
    return "[" + c.ToHex() + "]";
}

size_t UIText::CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += CodePointBytes(text, i))
        ++count;
    return count;
}

std::string UIText::Left(std::string_view text, size_t count) {
    size_t i = 0;
    // Stops between code points, so no character is cut in half; a count beyond the end gives the
    // whole text.
    for (size_t k = 0; k < count && i < text.size(); ++k)
        i += CodePointBytes(text, i);
    return std::string(text.substr(0, i));
}

}  // namespace platform
