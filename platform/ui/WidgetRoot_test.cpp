/*
 * Checks the virtual height and the pixel ratio against a table of scaling modes, fits and
 * screens, each row on an engine and root of its own with a 640 by 1136 design.
 */
#include "platform/ui/WidgetRoot.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneObject.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UISystem.h"

using namespace platform;
using platform::testing::TestEngine;

TEST(WidgetRoot, TheActiveHeightFollowsTheScalingModeAndFit) {
    struct Case {
        UIScaling style;
        bool fitWidth, fitHeight;
        Vector2 screen;
        int height;
    };
    // The design aspect is about 0.563, so 1080x2160 (0.5) is narrower and 1536x2048 (0.75) wider.
    // The flexible rows rely on the default limits, 320 and 1536.
    const Case cases[] = {
        {UIScaling::Constrained, false, true, {1080, 1920}, 1136},
        {UIScaling::ConstrainedOnMobiles, false, true, {1080, 2160}, 1136},
        {UIScaling::Constrained, true, false, {1080, 2160}, 1280},  // 640 wide: 640 / 0.5
        {UIScaling::Constrained, true, true, {1080, 2160}, 1280},   // narrower than the design: by width
        {UIScaling::Constrained, true, true, {1536, 2048}, 1136},   // wider: by height
        {UIScaling::Flexible, false, false, {720, 1280}, 1280},
        {UIScaling::Flexible, false, false, {720, 200}, 320},  // within the height limits
    };
    for (const auto& c : cases) {
        TestEngine engine;
        UISystem::Get().SetScreenSize(c.screen);
        auto* root = WidgetRoot::Create()->GetComponent<WidgetRoot>();
        // Setting the fields after creation is enough, since the height is worked out on each
        // call.
        root->scalingStyle = c.style;
        root->manualWidth = 640;
        root->manualHeight = 1136;
        root->fitWidth = c.fitWidth;
        root->fitHeight = c.fitHeight;
        EXPECT_EQ(root->ActiveHeight(), c.height) << c.screen.x << "x" << c.screen.y;
        EXPECT_FLOAT_EQ(root->PixelSizeAdjustment(), c.height / c.screen.y);
    }
}
