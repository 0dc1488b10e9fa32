#pragma once
// UTF-8 checks and conversions, and a text hash that is the same on every run and machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Well-formed UTF-8 only: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF,
// no cut-off sequences.
bool IsValidUtf8(std::string_view text);

// The text as UTF-16 code units. Each byte that does not start a well-formed sequence becomes one
// U+FFFD and decoding resumes at the next byte; the functions below count and hash this same form.
std::u16string ToUtf16(std::string_view utf8);

// Number of UTF-16 code units: 1 per code point up to U+FFFF, 2 above, 1 per invalid byte.
size_t Utf16Length(std::string_view utf8);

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

}  // namespace platform
