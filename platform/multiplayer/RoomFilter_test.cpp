/*
 * Checks the room filter from both sides: accepted texts are parsed and matched against sample
 * properties, and refused texts must produce an exact error message. Both tests run through a
 * table of cases and print the filter text on failure, so a new form usually needs just one more
 * row.
 */
#include "platform/multiplayer/RoomFilter.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

TEST(RoomFilterTest, TheFormsTheGameBuildsMatchByKindAndValue) {
    const Json stage{{"C0", "1"}, {"C1", 3}};
    const Json pvp{{"C0", "Deathmatch"}};
    struct Case {
        const char* filter;
        // Some rows bind this to a temporary Json. Brace initialisation of a plain aggregate keeps
        // such temporaries alive as long as `cases`; giving Case a constructor would leave the
        // references dangling.
        const Json& room;
        bool matches;
    };
    const Case cases[] = {
        {"C0 = \"1\" AND C1 = 3", stage, true},
        {"C0 = \"1\" AND C1 = 4", stage, false},
        {"C0=\"1\"   and   C1=3", stage, true},
        {"C0 = \"Deathmatch\"", pvp, true},
        {"C0 = \"Deathmatch\"", stage, false},
        {"C1 = \"3\"", stage, false},  // a text never equals an integer
        {"C0 = 1", stage, false},
        {"C2 = 1", stage, false},  // a missing property matches nothing
        {"C1 = -3", Json{{"C1", -3}}, true},
        {"C0 = \"\"", Json{{"C0", ""}}, true},
        {"", stage, true},
        {"   ", pvp, true},
    };
    for (const auto& c : cases) {
        auto filter = RoomFilter::Parse(c.filter);
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(filter) << c.filter << ": " << filter.error();
        EXPECT_EQ(filter->Matches(c.room), c.matches) << c.filter;
    }
}

TEST(RoomFilterTest, AnythingOutsideTheGrammarIsRefusedWithWhereItWent) {
    struct Case {
        const char* filter;
        const char* error;
    };
    const Case cases[] = {
        {"C0 = '1'",
         "room filter: expected a decimal integer or a double-quoted text for C0 at column 6, found '''"},
        {"C0 = \"1\" OR C1 = 3",
         "room filter: expected AND or the end of the filter at column 10, found 'O'"},
        {"C1 > 2", "room filter: expected '=' after C1 at column 4, found '>'"},
        {"C0 = \"1\" AND", "room filter: expected a property name at column 13, found the end"},
        {"C0 = \"1", "room filter: expected the closing '\"' of a text at column 6, found '\"'"},
        {"(C0 = 1)", "room filter: expected a property name at column 1, found '('"},
        {"C0 = 1; DROP TABLE rooms",
         "room filter: expected AND or the end of the filter at column 7, found ';'"},
        {"C0 = 1.5", "room filter: expected the end of the integer at column 7, found '.'"},
        {"C0 = 99999999999999999999",
         "room filter: expected an integer that fits 64 bits at column 6, found '9'"},
        {"C0 = \"a\" ANDC1 = 2",
         "room filter: expected AND or the end of the filter at column 10, found 'A'"},
    };
    for (const auto& c : cases) {
        auto filter = RoomFilter::Parse(c.filter);
        ASSERT_FALSE(filter) << c.filter;
        // Compares the whole message, so changing the wording or the column arithmetic breaks
        // these rows. In the unfinished AND case the text is 12 characters long, so its end is
        // column 13.
        EXPECT_EQ(filter.error(), c.error) << c.filter;
    }
    // Blank text is normally valid, so only the 1024-character limit can refuse this.
    EXPECT_FALSE(RoomFilter::Parse(std::string(2000, ' ')));
    std::string many = "C0 = 1";
    // One condition plus 16 more makes 17, in 182 characters, well below the length limit, so the
    // condition count is what fails.
    for (int i = 0; i < 16; ++i)
        many += " AND C0 = 1";
    EXPECT_EQ(RoomFilter::Parse(many).error(), "room filter: more than 16 conditions");
}

}  // namespace
}  // namespace platform::net
