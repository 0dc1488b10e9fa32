/*
 * Runs a table of addresses through the free OpenURL and checks the answer, the browser's record
 * and the logged warning together.
 */
#include "platform/engine/Browser.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

TEST(BrowserTest, OnlyWebAddressesAreOpened) {
    platform::testing::TestEngine engine;
    struct Case {
        const char* url;
        bool opened;
    };
    // The refused cases cover other schemes, a missing host (nothing or a slash after the scheme),
    // a space, a line break and empty text. The upper-case address shows that the scheme is
    // matched without regard to case.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=client", true},
        {"http://localhost:12326/news", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=client", false},
        {"file:///data/data/client/files/userDataCache", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nsecond", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (auto& c : cases) {
        EXPECT_EQ(OpenURL(c.url), c.opened) << c.url;
        if (c.opened) expected.emplace_back(c.url);
    }
    // Accepted addresses are kept in call order and exactly as given, with upper case preserved.
    EXPECT_EQ(engine->Single<Browser>().Opened(), expected);
    EXPECT_TRUE(
        engine.Log().Contains(LogLevel::Warning,
                              "Not opening \"market://details?id=client\" in the browser: only http and "
                              "https addresses are opened"));
}

}  // namespace
}  // namespace platform
