#pragma once
// UTF-8 stepping, checks and conversions, and a text hash that is the same on every run and machine. Every
// walk through UTF-8 text in the system goes through Utf8At:
//
//   for (size_t at = 0; at < text.size();) {
//       platform::Utf8Step step = platform::Utf8At(text, at);
//       use(step.valid ? step.codePoint : U'\uFFFD');
//       at += step.valid ? step.length : 1;      // or step.length: a decoder's one U+FFFD per broken run
//   }
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The code point at a position of UTF-8 text. Well-formed UTF-8 only: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing above U+10FFFF, no cut-off sequences. Where the bytes are not well formed,
// valid is false, codePoint is U+FFFD and length is the broken run that a decoder replaces with one
// U+FFFD (the longest start of a well-formed sequence, at least 1).
struct Utf8Step {
    char32_t codePoint = 0;
    size_t length = 1;
    bool valid = true;
};
Utf8Step Utf8At(std::string_view text, size_t pos);

// The code point's UTF-8 bytes added to out; one above U+10FFFF or a surrogate adds U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Each byte that is not part of well-formed UTF-8 becomes the text "\xNN" (its value in hex), so that
// the result is text; well-formed text comes back unchanged.
std::string EscapeInvalidUtf8(std::string_view text);

// Well-formed UTF-8 only: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF,
// no cut-off sequences.
bool IsValidUtf8(std::string_view text);

// The text as UTF-16 code units. Each byte that does not start a well-formed sequence becomes one
// U+FFFD and decoding resumes at the next byte; the functions below count and hash this same form.
std::u16string ToUtf16(std::string_view utf8);

// Number of UTF-16 code units: 1 per code point up to U+FFFF, 2 above, 1 per invalid byte.
size_t Utf16Length(std::string_view utf8);

// The longest start of the text that takes at most `units` UTF-16 code units (counted as Utf16Length
// counts them), cut only between code points.
std::string_view Utf16Prefix(std::string_view utf8, size_t units);

// Whether the code point is white space in Unicode's sense (its White_Space property): the ASCII
// spaces and breaks, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsUnicodeWhiteSpace(char32_t codePoint);
// The text without the Unicode white space at its two ends; bytes that are not well-formed UTF-8
// are kept as they are.
std::string_view TrimWhiteSpace(std::string_view text);

// The text without a leading byte order mark (EF BB BF), if it has one.
std::string_view StripUtf8Bom(std::string_view text);

// h = 0; for each UTF-16 code unit c of the text (see ToUtf16): h = h * 31 + c, in 32-bit two's
// complement wrapping arithmetic. Fixed for good: stored and exchanged values depend on it.
int32_t StableTextHash(std::string_view utf8);

// A-Z to a-z; every other byte (UTF-8 sequences included) unchanged.
std::string ToLowerAscii(std::string_view text);

// A whole number as people type it: optional white space around, an optional sign, decimal digits, within
// a 32-bit int. False (out untouched) for anything else.
bool ParseInt32(std::string_view text, int32_t& out);

// Texts in the order of the running program's locale (case-sensitive): below zero when a comes first.
int CompareInLocale(std::string_view a, std::string_view b);

// The fields between the separators: "a_b__c" gives "a", "b", "", "c"; an empty text gives one empty field.
std::vector<std::string> SplitText(std::string_view text, char separator);
// Every occurrence of `from` (non-empty) replaced, left to right, without rescanning what was put in.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace platform
