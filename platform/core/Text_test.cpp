#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace platform {
namespace {

TEST(Utf8, ValidAndInvalidSequences) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xc3\xa9", true},                   // é
        {"\xe6\x97\xa5\xe6\x9c\xac", true},   // 日本
        {"\xf0\x9f\x98\x80", true},           // U+1F600
        {"\xef\xbf\xbf", true},               // U+FFFF
        {"\xf4\x8f\xbf\xbf", true},           // U+10FFFF, the last code point
        {std::string_view("a\0b", 3), true},  // NUL is a character
        {"\x80", false},                      // lone continuation byte
        {"\xc3", false},                      // cut off
        {"\xe6\x97", false},                  // cut off
        {"\xf0\x9f\x98", false},              // cut off
        {"\xc0\xaf", false},                  // overlong '/'
        {"\xc1\xbf", false},                  // overlong
        {"\xe0\x80\xaf", false},              // overlong
        {"\xf0\x80\x80\xaf", false},          // overlong
        {"\xed\xa0\x80", false},              // surrogate U+D800
        {"\xed\xbf\xbf", false},              // surrogate U+DFFF
        {"\xf4\x90\x80\x80", false},          // U+110000
        {"\xf5\x80\x80\x80", false},          // lead byte never used
        {"\xff", false},
        {"\xc3\x28", false},  // second byte not a continuation
    };
    for (auto [text, valid] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(IsValidUtf8(text), valid);
    }
}

TEST(Utf8, StepsGiveTheCodePointOrTheBrokenRun) {
    struct Case {
        std::string_view text;
        Utf8Step step;
    };
    const Case cases[] = {
        {"a", {U'a', 1, true}},
        {"\xc3\xa9", {0xE9, 2, true}},
        {"\xe6\x97\xa5", {0x65E5, 3, true}},
        {"\xf0\x9f\x98\x80", {0x1F600, 4, true}},
        {"\x80", {0xFFFD, 1, false}},
        {"\xe6\x97", {0xFFFD, 2, false}},  // a cut-off sequence is one run
        {"\xf0\x9f\x98(", {0xFFFD, 3, false}},
        {"\xe0\x80\xaf", {0xFFFD, 1, false}},  // overlong: the lead alone
        {"\xed\xa0\x80", {0xFFFD, 1, false}},  // surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        const Utf8Step step = Utf8At(c.text, 0);
        EXPECT_EQ(step.codePoint, c.step.codePoint);
        EXPECT_EQ(step.length, c.step.length);
        EXPECT_EQ(step.valid, c.step.valid);
    }
    std::string out;
    for (char32_t c : {U'a', char32_t{0xE9}, char32_t{0x65E5}, char32_t{0x1F600}, char32_t{0xD800}})
        AppendUtf8(out, c);
    EXPECT_EQ(out, "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xef\xbf\xbd");
}

TEST(Utf8, EscapingLeavesTextAndSpellsOutStrayBytes) {
    EXPECT_EQ(EscapeInvalidUtf8("\xe6\x97\xa5 ok"), "\xe6\x97\xa5 ok");
    EXPECT_EQ(EscapeInvalidUtf8("port \xff\xfe" "1\xe6\x97"), "port \\xFF\\xFE1\\xE6\\x97");
    EXPECT_TRUE(IsValidUtf8(EscapeInvalidUtf8("\xc0\xaf\xed\xa0\x80")));
}

TEST(Utf8, Utf16Length) {
    const std::pair<std::string_view, size_t> cases[] = {
        {"", 0},
        {"hello", 5},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 3},  // 日本語: 3 bytes each, 1 unit each
        {"\xf0\x9f\x98\x80", 2},                      // emoji: a surrogate pair
        {"a\xf0\x9f\x98\x80\x62\xc3\xa9", 5},         // a😀bé
        {"a\xff\x62", 3},                             // a, invalid byte, b: the invalid byte counts one unit
        {"\xe6\x97", 2},                              // cut-off sequence: one per byte
        {"\xed\xa0\x80", 3},                          // encoded surrogate: one per byte
    };
    for (auto [text, units] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(Utf16Length(text), units);
        EXPECT_EQ(ToUtf16(text).size(), units);
    }
    EXPECT_EQ(ToUtf16("\xf0\x9f\x98\x80"), std::u16string(u"\U0001F600"));
    EXPECT_EQ(ToUtf16("a\xff"), std::u16string(u"a\uFFFD"));
}

TEST(Utf8, Utf16PrefixCutsBetweenCodePoints) {
    const std::string_view text = "a\xf0\x9f\x98\x80\xe6\x97\xa5\xff";  // a, 😀 (two units), 日, invalid byte
    const std::pair<size_t, std::string_view> cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a"},  // half a surrogate pair is not taken
        {3, "a\xf0\x9f\x98\x80"},
        {4, "a\xf0\x9f\x98\x80\xe6\x97\xa5"},
        {5, text},
        {99, text},
    };
    for (auto [units, prefix] : cases) {
        SCOPED_TRACE(units);
        EXPECT_EQ(Utf16Prefix(text, units), prefix);
    }
}

TEST(Utf8, StripBom) {
    EXPECT_EQ(StripUtf8Bom("\xef\xbb\xbf{\"a\":1}"), "{\"a\":1}");
    EXPECT_EQ(StripUtf8Bom("{}"), "{}");
    EXPECT_EQ(StripUtf8Bom("\xef\xbb"), "\xef\xbb");
    EXPECT_EQ(StripUtf8Bom(""), "");
    // Only one mark is removed.
    EXPECT_EQ(StripUtf8Bom("\xef\xbb\xbf\xef\xbb\xbfx"), "\xef\xbb\xbfx");
}

TEST(StableTextHash, KnownValues) {
    // Expected values from an independent script: the same recurrence over Python's
    // str.encode("utf-16-le") code units, reduced to a signed 32-bit value.
    const std::pair<std::string_view, int32_t> cases[] = {
        {"", 0},
        {"a", 97},
        {"abc", 96354},
        {"Hello, World!", 1498789909},
        {"The quick brown fox jumps over the lazy dog", -609428141},  // wraps past 2^31
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 25921943},           // 日本語
        {"\xf0\x9f\x98\x80", 1772899},                                // hashed as its surrogate pair
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x", 519312306},         // é€😀x
        {"a\xff\x62", 2124838},                                       // same as "a\uFFFDb"
    };
    for (auto [text, hash] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(StableTextHash(text), hash);
    }
}

TEST(Text, ToLowerAsciiLeavesOtherBytes) {
    EXPECT_EQ(ToLowerAscii("Hello WORLD 09_@[`"), "hello world 09_@[`");
    // É (C3 89) and the Kelvin sign stay as they are.
    EXPECT_EQ(ToLowerAscii("\xc3\x89T\xe2\x84\xaa"), "\xc3\x89t\xe2\x84\xaa");
}

TEST(Text, TrimWhiteSpaceTakesUnicodeSpacesFromBothEnds) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  abc\t\n", "abc"},
        {"\u3000abc\u3000", "abc"},
        {"\u00a0\u2003a b\u3000c\u2029\u0085", "a b\u3000c"},
        {"\u3000\u3000\u3000", ""},
        {"", ""},
        {"\u200b\u3000x", "\u200b\u3000x"},  // a zero-width space is not white space
        {" \xff ", "\xff"},                  // broken bytes stay
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(TrimWhiteSpace(text), trimmed) << text;
}

TEST(Text, ParseInt32TakesSignsAndSurroundingSpaceOnly) {
    const std::pair<std::string_view, std::optional<int32_t>> cases[] = {
        {"7", 7},
        {"007", 7},
        {"-12", -12},
        {"+12", 12},
        {" 42\t", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        int32_t value = -99;
        EXPECT_EQ(ParseInt32(text, value), expected.has_value()) << text;
        EXPECT_EQ(value, expected.value_or(-99)) << text;
    }
}

}  // namespace
}  // namespace platform
