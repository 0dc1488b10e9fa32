/*
 * Runs a table of captions against one fixed date, covering patterns, plain placeholders and
 * braces that must stay as text.
 */
#include "platform/core/DateText.h"

#include <gtest/gtest.h>

namespace {

using platform::DateTime;

TEST(FillDatePlaceholder, FormatsTheDateByThePatternInItsPlaceholder) {
    // The parts all differ, so a token that reads the wrong part shows up in the text.
    const DateTime end = DateTime::FromParts(2030, 5, 6, 7, 8, 9);
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"至 {0:yyyy/MM/dd HH:mm}", "至 2030/05/06 07:08"},
        {"{0:M月d日 H時}截止", "5月6日 7時截止"},
        {"{0}", "2030-05-06 07:08:09"},
        {"{00:dd}", "06"},
        // Braces that open no placeholder, doubled braces, other indexes and an unclosed brace.
        {"{{{0:yyyy}}} {x} {}", "{2030} {x} {}"},
        {"a{1}b{1:yyyy}c", "abc"},
        {"until {0:yyyy", "until {0:yyyy"},
        {"no date", "no date"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FillDatePlaceholder(c.format, end), c.text) << c.format;
}

}  // namespace
