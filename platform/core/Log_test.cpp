/*
 * Checks that a sink receives invalid bytes escaped and valid multi-byte text unchanged.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Log, BytesThatAreNotUtf8AreEscapedSoTheLogStaysText) {
    LogRouter router;
    router.SetEchoToStderr(false);
    LogRouter* before = Log::Router();
    Log::SetRouter(&router);
    LogCapture capture(&router);
    Log::Warning("Global.txt: \xff\xfe{\"port\":\"\xe6\x97\xa5\"}");
    // Restored before the assertions, because a failed ASSERT_EQ leaves the test at once.
    Log::SetRouter(before);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "Global.txt: \\xFF\\xFE{\"port\":\"\xe6\x97\xa5\"}");
}

}  // namespace
}  // namespace platform
