/*
 * Checks widget geometry, alpha, anchoring and image sizes, and how panels report changes, against
 * a small UI built in code. Each test makes a TestEngine first and then a UITestScreen, whose root
 * holds the objects under test. Values such as FinalAlpha() are read straight after a setter,
 * while work tied to a frame, such as following an anchor or rebuilding a panel, needs a Step()
 * before it is checked.
 */
#include "platform/ui/WidgetBase.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/TextureImage.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

TEST(WidgetBase, PivotSetsTheCornersAroundThePosition) {
    struct Case {
        UIPivot pivot;
        Vector3 bottomLeft;
    };
    // The sprite is 100 by 40, so a centred pivot puts the bottom-left corner at (-50, -20) and a
    // top-left pivot puts it at (0, -40).
    const Case cases[] = {
        {UIPivot::Center, {-50, -20, 0}},
        {UIPivot::TopLeft, {0, -40, 0}},
        {UIPivot::BottomRight, {-100, 0, 0}},
        {UIPivot::Top, {-50, -40, 0}},
    };
    TestEngine engine;
    UITestScreen screen;
    AtlasImage* s = UITestScreen::Sprite(screen.root, "S", 0, {100, 40}, {10, 10});
    for (const auto& c : cases) {
        s->SetPivot(c.pivot);
        EXPECT_EQ(s->LocalCorners()[0], c.bottomLeft);
        // Corner 2 is the top right: the size (100, 40) plus the position (10, 10) gives the added
        // (110, 50). For the centre case that is (60, 30).
        EXPECT_EQ(s->WorldCorners()[2], c.bottomLeft + Vector3(110, 50, 0));
    }
}

TEST(WidgetBase, AlphaMultipliesDownThroughPanelsAndWidgets) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* outer = UITestScreen::Panel(screen.root, "Outer", 0);
    SceneObject* inner = UITestScreen::Panel(outer, "Inner", 1);
    AtlasImage* frame = UITestScreen::Sprite(inner, "Frame", 0, {10, 10});
    TextLabel* label = UITestScreen::Label(&frame->Object(), "L", "x");
    outer->GetComponent<WidgetPanel>()->SetAlpha(0.5f);
    inner->GetComponent<WidgetPanel>()->SetAlpha(0.5f);
    frame->SetAlpha(0.5f);
    label->SetAlpha(0.5f);
    // Each level halves the product: 0.5 for the outer panel, 0.25 here, 0.125 for the frame and
    // 0.0625 for the label.
    EXPECT_FLOAT_EQ(inner->GetComponent<WidgetPanel>()->FinalAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(frame->FinalAlpha(), 0.125f);
    EXPECT_FLOAT_EQ(label->FinalAlpha(), 0.0625f);
    EXPECT_TRUE(label->IsVisible());
    // A zero at the top makes the whole product zero, which hides the label although its own alpha
    // is still 0.5.
    outer->GetComponent<WidgetPanel>()->SetAlpha(0);
    EXPECT_FALSE(label->IsVisible());
}

TEST(WidgetBase, PanelAndAlphaFollowTheTreeAsItChanges) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* shown = UITestScreen::Panel(screen.root, "Shown", 0);
    SceneObject* hidden = UITestScreen::Panel(screen.root, "Hidden", 1);
    hidden->GetComponent<WidgetPanel>()->SetAlpha(0);
    TextLabel* label = UITestScreen::Label(shown, "L", "x");
    EXPECT_EQ(label->Panel(), shown->GetComponent<WidgetPanel>());
    EXPECT_TRUE(label->IsVisible());

    // Moved under the hidden panel: its panel and alpha are that panel's from then on.
    label->GetTransform().SetParent(&hidden->GetTransform());
    EXPECT_EQ(label->Panel(), hidden->GetComponent<WidgetPanel>());
    EXPECT_FALSE(label->IsVisible());

    // A panel of its own comes first; once destroyed, the one above counts again.
    auto* own = label->Object().AddComponent<WidgetPanel>();
    EXPECT_EQ(label->Panel(), own);
    own->SetAlpha(0.5f);
    // The label's own panel at 0.5 below this one at 0.5 gives 0.25, the label itself being at
    // full alpha.
    hidden->GetComponent<WidgetPanel>()->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(label->FinalAlpha(), 0.25f);
    Scenes().Destroy(own);
    engine->Step();
    EXPECT_EQ(label->Panel(), hidden->GetComponent<WidgetPanel>());
    EXPECT_FLOAT_EQ(label->FinalAlpha(), 0.5f);
}

TEST(WidgetBase, AnchorsTieTheSidesToTheTargetsSides) {
    TestEngine engine;
    UITestScreen screen;
    AtlasImage* frame = UITestScreen::Sprite(screen.root, "Frame", 0, {400, 200}, {100, 0});
    AtlasImage* inset = UITestScreen::Sprite(&frame->Object(), "Inset", 1, {10, 10});
    inset->SetAnchor(&frame->Object(), 10, 20, -30, -40);
    // Left 10 and right -30 take 40 from the frame's 400, and bottom 20 and top -40 take 60 from
    // its 200.
    EXPECT_EQ(inset->Width(), 360);
    EXPECT_EQ(inset->Height(), 140);
    EXPECT_EQ(inset->WorldCorners()[0], Vector3(100 - 200 + 10, -100 + 20, 0));
    // The anchors follow the target every frame.
    frame->SetDimensions(600, 200);
    engine->Step();
    EXPECT_EQ(inset->Width(), 560);
    // A side anchored at the middle of its target.
    inset->ResetAnchors();
    // The frame, now 600 wide, is still centred on x = 100, so a right side at fraction 0.5 with
    // offset 0 lands on 100.
    inset->rightAnchor = {frame->Object().GetHandle(), 0.5f, 0};
    inset->ApplyAnchors();
    EXPECT_FLOAT_EQ(inset->WorldCorners()[2].x, 100);
}

TEST(WidgetPanel, TheGeometryNotificationComesOnceAfterAChange) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* p = UITestScreen::Panel(screen.root, "P", 0);
    TextLabel* label = UITestScreen::Label(p, "L", "a");
    int rebuilt = 0;
    // Set before the first frame, so that the first build is counted too.
    p->GetComponent<WidgetPanel>()->onGeometryUpdated = [&] { ++rebuilt; };
    engine->StepFrames(3);
    EXPECT_EQ(rebuilt, 1);  // the first build
    label->SetText("b");
    // Two changes before the next frame lead to one rebuild, which takes the counter from 1 to 2.
    label->SetText("c");
    engine->StepFrames(2);
    EXPECT_EQ(rebuilt, 2);
    label->SetText("c");  // no change
    engine->Step();
    EXPECT_EQ(rebuilt, 2);
}

TEST(WidgetPanel, TheClipOffsetMovesTheFinalClipRegion) {
    TestEngine engine;
    UITestScreen screen;
    auto* panel = UITestScreen::Panel(screen.root, "P", 0)->GetComponent<WidgetPanel>();
    EXPECT_EQ(panel->FinalClipRegion(), (Vector4{0, 0, 720, 1280}));  // the view without clipping
    panel->clipping = UIClipping::SoftClip;
    panel->SetBaseClipRegion({0, 0, 300, 100});
    int moved = 0;
    panel->onClipMove = [&](WidgetPanel&) { ++moved; };
    panel->SetClipOffset({50, 0});
    // The offset moves the centre to x = 50 and keeps the size, so the region spans -100 to 200
    // across: 190 is inside and -110 outside.
    EXPECT_EQ(panel->FinalClipRegion(), (Vector4{50, 0, 300, 100}));
    EXPECT_EQ(panel->WorldCorners()[0], Vector3(-100, -50, 0));
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(panel->IsVisible(Vector3{190, 0, 0}));
    EXPECT_FALSE(panel->IsVisible(Vector3{-110, 0, 0}));
}

TEST(AtlasImage, AnAtlasByNameGivesTheSpritesNaturalSize) {
    TestEngine engine;
    UITestScreen screen;
    auto atlas = std::make_shared<ImageAtlas>();
    atlas->name = "Icons";
    atlas->AddSprite({"rare_3", 0, 0, 90, 100, 0, 0, 0, 0, 5, 5, 0, 0});
    ImageAtlas::Register(atlas);
    AtlasImage* s = UITestScreen::Sprite(screen.root, "Frame", 0, {10, 10});
    EXPECT_FALSE(s->SetAtlas(std::string("Missing")));
    EXPECT_EQ(s->Atlas(), nullptr);
    EXPECT_TRUE(s->SetAtlas(std::string("Icons")));
    s->SetSpriteName("rare_3");
    ASSERT_TRUE(s->IsValid());
    s->SnapToPixels();
    // The sprite is 90 wide in the atlas, and the two 5s given after its size bring the natural
    // width to 100.
    EXPECT_EQ(s->Width(), 100);
    EXPECT_EQ(s->Height(), 100);
    s->SetSpriteName("rare_9");
    EXPECT_FALSE(s->IsValid());
}

TEST(TextureImage, ItsNaturalSizeIsTheTexturesTimesTheUvRectangle) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* o = Scenes().CreateObject("Banner", screen.root);
    auto* t = o->AddComponent<TextureImage>();
    t->SetMainTexture(std::make_shared<PixelTexture>(256, 128));
    // Half of 256 across and all of 128 down give a natural size of 128 by 128.
    t->SetUvRect({0, 0, 0.5f, 1});
    t->SnapToPixels();
    EXPECT_EQ(t->Width(), 128);
    EXPECT_EQ(t->Height(), 128);
}
