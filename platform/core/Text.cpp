/*
 * Decodes, validates, measures and cuts UTF-8 text, and adds small parsing and splitting helpers.
 * Utf8At is the decoder that the UTF-16 functions, the escaping and the trimming build on, while
 * IsValidUtf8 repeats its rules in a faster form, so a change to one must be made in the other.
 * Malformed bytes do not stop the UTF-16 functions: each counts as one replacement character.
 * Functions that return a string_view point into the caller's text and are valid as long as it is.
 */
#include "platform/core/Text.h"

#include <charconv>
#include <cstring>
#include <locale>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The bytes there as one code point; 0 when they are not a well-formed sequence.
size_t DecodeOne(std::string_view text, size_t pos, char32_t& codePoint) {
    // The caller must keep pos inside the text. A valid step is at least one byte long, so 0 is
    // free to mean failure.
    const Utf8Step step = Utf8At(text, pos);
    if (!step.valid) return 0;
    codePoint = step.codePoint;
    return step.length;
}

// Calls unit(c) for each UTF-16 code unit of the text, in order.
template <typename F>
void ForEachUtf16Unit(std::string_view text, F&& unit) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        size_t used = DecodeOne(text, pos, cp);
        // Moves on by a single byte, not by the length Utf8At reports, so a cut-off sequence E2 82
        // yields two replacements. Utf16Prefix steps the same way, which keeps its count equal to
        // Utf16Length.
        if (used == 0) {
            cp = kReplacement;
            used = 1;
        }
        pos += used;
        if (cp >= 0x10000) {
            // Splits the remaining 20 bits into a surrogate pair: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(cp));
        }
    }
}

}  // namespace

// Needs pos < text.size(), as the lead byte is read unchecked. On failure the length covers the
// bytes that could still have begun a sequence, at least 1, so a caller that adds it moves
// forward.
Utf8Step Utf8At(std::string_view text, size_t pos) {
    // char may be signed, and the comparisons below need 0..255.
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};
    size_t length;
    char32_t cp;
    // The allowed range of the second byte narrows for E0, ED, F0 and F4 to keep out overlong forms,
    // surrogates and values above U+10FFFF (the Unicode table of well-formed byte sequences).
    uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 could start nothing but overlong forms, so they fall through to the invalid case,
    // as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    for (size_t i = 1; i < length; ++i) {
        // Returning i leaves the offending byte unread: in E2 28 the step is 1 and 28 is then
        // decoded as "(".
        if (pos + i >= text.size()) return {kReplacement, i, false};
        const uint8_t b = byte(pos + i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {kReplacement, i, false};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = cp << 6 | (b & 0x3F);
    }
    return {cp, length, true};
}

void AppendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past the Unicode range have no UTF-8 form; replacing them keeps the
    // appended bytes well-formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes hold 5 + 6 bits: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Makes malformed bytes visible as \xNN and copies the rest. Backslashes already in the text are
// not escaped, so the result can't be turned back into the original bytes with certainty.
std::string EscapeInvalidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t pos = 0; pos < text.size();) {
        const Utf8Step step = Utf8At(text, pos);
        if (step.valid) {
            out.append(text.substr(pos, step.length));
            pos += step.length;
            continue;
        }
        // Escapes one byte and decodes again from the next, so a truncated E2 82 becomes \xE2\x82.
        const auto b = static_cast<uint8_t>(text[pos]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
        ++pos;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    // The same table of well-formed sequences as DecodeOne, checked without building code points: this
    // runs over every deciphered payload.
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    size_t pos = 0;
    auto continuation = [&](size_t i) { return (p[i] & 0xC0) == 0x80; };
    while (pos < n) {
        // Runs of ASCII eight bytes at a time: most text the client reads is mostly ASCII.
        uint64_t word;
        // The mask picks the top bit of each of the eight bytes, which is clear in ASCII. memcpy
        // reads the word without needing alignment, and the length test comes first so that it
        // stays within the text.
        while (n - pos >= 8 && (std::memcpy(&word, p + pos, 8), (word & 0x8080808080808080u) == 0))
            pos += 8;
        if (pos == n) break;
        const uint8_t lead = p[pos];
        // Reached for ASCII in a word that also holds other bytes, or in the last seven bytes.
        if (lead < 0x80) {
            ++pos;
        } else if (lead < 0xC2) {
            return false;
        } else if (lead < 0xE0) {
            // The remaining length is tested before any continuation byte is read; the longer
            // forms do the same.
            if (n - pos < 2 || !continuation(pos + 1)) return false;
            pos += 2;
        } else if (lead < 0xF0) {
            if (n - pos < 3) return false;
            const uint8_t second = p[pos + 1];
            // The narrowed second byte rejects overlong forms after E0 and surrogates after ED.
            const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
            if (second < low || second > high || !continuation(pos + 2)) return false;
            pos += 3;
        } else if (lead < 0xF5) {
            if (n - pos < 4) return false;
            const uint8_t second = p[pos + 1];
            const uint8_t low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
            if (second < low || second > high || !continuation(pos + 2) || !continuation(pos + 3))
                return false;
            pos += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The byte count is enough room: a sequence of one to three bytes gives one unit, four bytes
    // give two, and a malformed byte gives one.
    out.reserve(utf8.size());
    ForEachUtf16Unit(utf8, [&](char16_t c) { out += c; });
    return out;
}

size_t Utf16Length(std::string_view utf8) {
    size_t n = 0;
    ForEachUtf16Unit(utf8, [&](char16_t) { ++n; });
    return n;
}

std::string_view StripUtf8Bom(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

// Hashes UTF-16 units, not bytes, so non-ASCII text depends on the decoding above. "ab" gives 97 *
// 31 + 98 = 3105, and the empty text gives 0.
int32_t StableTextHash(std::string_view utf8) {
    // Unsigned arithmetic wraps by definition; the final conversion to int32_t is modular in C++20.
    uint32_t h = 0;
    ForEachUtf16Unit(utf8, [&](char16_t c) { h = h * 31u + c; });
    return static_cast<int32_t>(h);
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    // Bytes outside A to Z stay as they are, so multi-byte sequences survive.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Accepts one decimal number with optional sign and surrounding ASCII white space. On failure out
// keeps its old value.
bool ParseInt32(std::string_view text, int32_t& out) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus but not a plus.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this, "+-5" would lose its plus and be read as -5.
        if (text.starts_with('-')) return false;
    }
    if (text.empty()) return false;
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses values outside int32_t and trailing text such as "12x".
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

int CompareInLocale(std::string_view a, std::string_view b) {
    // A default-constructed std::locale is a copy of the current global one, so the order changes
    // when the program sets another.
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

// Cuts between characters, so a surrogate pair is taken whole or not at all. For "a", U+1F600,
// "b", a limit of 2 gives just "a", since the pair would bring the count to 3.
std::string_view Utf16Prefix(std::string_view utf8, size_t units) {
    size_t pos = 0;
    size_t taken = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        size_t used = DecodeOne(utf8, pos, cp);
        if (used == 0) {
            cp = kReplacement;
            used = 1;
        }
        taken += cp >= 0x10000 ? 2 : 1;
        if (taken > units) break;
        pos += used;
    }
    return utf8.substr(0, pos);
}

// Yields one field more than there are separators and keeps empty ones: "a,,b" gives three fields,
// and an empty text gives one empty field.
std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) break;
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    fields.emplace_back(text.substr(start));
    return fields;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position without moving start, so the loop would not end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    // The search resumes after the match in the source, so inserted text is not searched again:
    // replacing "aa" by "b" in "aaa" gives "ba".
    for (size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

bool IsUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view TrimWhiteSpace(std::string_view text) {
    // first == text.size() means that nothing but white space has been seen so far.
    size_t first = text.size(), last = 0;
    for (size_t at = 0; at < text.size();) {
        Utf8Step step = Utf8At(text, at);
        // Malformed bytes count as content and are kept.
        if (!step.valid || !IsUnicodeWhiteSpace(step.codePoint)) {
            if (first == text.size()) first = at;
            // Moves to the end of the latest content, so inner spaces stay and trailing ones fall
            // away: two spaces, "ab" and a space give first 2 and last 4.
            last = at + step.length;
        }
        at += step.length;
    }
    return first == text.size() ? std::string_view() : text.substr(first, last - first);
}

}  // namespace platform
