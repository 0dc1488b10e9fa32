/*
 * Runs the clipboard copy against the test bridge, once with an activity and once without, and
 * checks the resulting clipboard text, the calls made and the log.
 */
#include "game/device/ClipboardManager.h"

#include <gtest/gtest.h>

#include "platform/android/AndroidBridge.h"
#include "platform/testing/TestEngine.h"

namespace {

TEST(ClipboardManager, CopiesThroughThePluginWithTheCurrentActivity) {
    platform::testing::TestEngine engine;
    ClipboardManager::CopyToClipboard("ABC-123 轉移");
    EXPECT_EQ(platform::Bridge().ClipboardText(), "ABC-123 轉移");
    const auto calls =
        platform::Bridge().CallsTo(platform::AndroidBridge::kClipboardClass, "copyTextToClipboard");
    ASSERT_EQ(calls.size(), 1u);
    // The activity and the text.
    EXPECT_EQ(calls[0].args.size(), 2u);
}

TEST(ClipboardManager, WithoutAnActivityDoesNothingAndSaysNothing) {
    platform::testing::TestEngine engine;
    platform::Bridge().SetActivityPresent(false);
    // Clears what was logged before the call, so that the final check sees only lines written by
    // the copy itself.
    engine.Log().Clear();
    ClipboardManager::CopyToClipboard("x");
    EXPECT_EQ(platform::Bridge().ClipboardText(), "");
    EXPECT_TRUE(platform::Bridge().CallsTo(platform::AndroidBridge::kClipboardClass).empty());
    EXPECT_TRUE(engine.Log().Lines().empty());
}

}  // namespace
