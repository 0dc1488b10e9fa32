/*
 * Checks bars by their reported values and drawn regions, and the slider and scroll bar through
 * simulated touches. MakeBar builds the same 400-wide bar for each bar type, centred on the
 * screen, so a touch at x maps to (x + 200) / 400. The last test covers a text list, whose scroll
 * value picks the lines its label shows.
 */
#include "platform/ui/ValueBar.h"

#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/DragSlider.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/TextLines.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A 400-wide bar at the screen's centre with a foreground over its background.
template <typename Bar>
Bar* MakeBar(SceneObject* parent) {
    AtlasImage* back = UITestScreen::Sprite(parent, "Bar", 0, {400, 40});
    back->Object().AddComponent<UICollider>();
    AtlasImage* fill = UITestScreen::Sprite(&back->Object(), "Fill", 1, {400, 40});
    auto* bar = back->Object().AddComponent<Bar>();
    bar->backgroundWidget = back->template HandleOf<WidgetBase>();
    bar->foregroundWidget = fill->template HandleOf<WidgetBase>();
    return bar;
}

}  // namespace

TEST(ValueBar, TheSetterClampsAndNotifiesOncePerChange) {
    TestEngine engine;
    UITestScreen screen;
    auto* bar = MakeBar<ValueBar>(screen.root);
    std::vector<float> seen;
    bar->onChange.push_back(
        EventAction([&](const std::any& v) { seen.push_back(std::any_cast<float>(v)); }));
    bar->SetValue(0.25f);
    bar->SetValue(0.25f);
    bar->SetValue(7);
    bar->SetValue(-2);
    // Four calls give three reports: the repeated 0.25 is silent, 7 is clamped to 1 and -2 to 0.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f}));
    bar->SetValue(0.25f);
    EXPECT_EQ(bar->foregroundWidget->DrawRegion(), (Vector4{0, 0, 0.25f, 1}));
    bar->fillDirection = ValueBar::FillDirection::TopToBottom;
    // The direction is a plain field, so changing it redraws nothing by itself. Filled from the
    // top, 0.25 covers y from 0.75 to 1.
    bar->ForceUpdate();
    EXPECT_EQ(bar->foregroundWidget->DrawRegion(), (Vector4{0, 0.75f, 1, 1}));
    bar->numberOfSteps = 5;
    // 0.3 of 4 intervals is 1.2, which rounds to 1, hence 0.25.
    bar->SetValue(0.3f);
    EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
}

TEST(DragSlider, AFingerSetsTheValueAndLettingGoReportsTheEndOfTheDrag) {
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver(*engine);
    auto* slider = MakeBar<DragSlider>(screen.root);
    // A bar starts at 1, so it is emptied first to make the press a real change.
    slider->SetValue(0);
    int finished = 0;
    slider->onDragFinished = [&] { ++finished; };
    // 100 units from the left edge at -200, so 100 / 400 = 0.25; the move to 100 gives 300 / 400 =
    // 0.75.
    driver.Press(UITestScreen::Screen({-100, 0}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    driver.MoveTo(UITestScreen::Screen({100, 10}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    EXPECT_EQ(finished, 0);
    driver.MoveTo(UITestScreen::Screen({900, 10}));  // past the end: clamped
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    driver.Release();
    EXPECT_EQ(finished, 1);
}

TEST(ScrollListBar, TheHandleSpansItsSizeAndTravelsWithTheValue) {
    TestEngine engine;
    UITestScreen screen;
    auto* bar = MakeBar<ScrollListBar>(screen.root);
    bar->SetBarSize(0.25f);
    bar->SetValue(0);
    EXPECT_EQ(bar->foregroundWidget->DrawRegion(), (Vector4{0, 0, 0.25f, 1}));
    bar->SetValue(1);
    // A handle of 0.25 has 0.75 of the bar left to travel, so at value 1 it starts at 0.75.
    EXPECT_EQ(bar->foregroundWidget->DrawRegion(), (Vector4{0.75f, 0, 1, 1}));
    UIDriver driver(*engine);
    // The handle then starts at 0.5 - 0.125 = 0.375, and 0.375 / 0.75 is the expected 0.5.
    driver.Tap(UITestScreen::Screen({0, 0}));  // the handle's centre goes under the finger
    EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
}

TEST(TextLines, ShowsTheLatestLinesThatFitAndScrollsBack) {
    TestEngine engine;
    UITestScreen screen;
    TextLabel* label = UITestScreen::Label(screen.root, "Chat", "", 0);
    label->SetFontSize(20);
    label->SetDimensions(300, 60);  // three lines
    auto* list = screen.root->AddComponent<TextLines>();
    list->textLabel = label->HandleOf<TextLabel>();
    // The last entry holds two lines but counts as one paragraph, so the four entries just fit and
    // a fifth pushes out "one".
    list->paragraphHistory = 4;
    for (const char* line : {"one", "[ff0000]two[-]", "three", "four\nfive"})
        list->Add(line);
    EXPECT_EQ(label->ProcessedText(), "three\nfour\nfive");
    // Scroll value 0 shows the oldest lines.
    list->SetScrollValue(0);
    EXPECT_EQ(label->Text(), "one\n[ff0000]two[-]\nthree");
    list->Add("six");  // the oldest goes; a chat jumps back to the newest
    EXPECT_EQ(list->Paragraphs().front(), "[ff0000]two[-]");
    EXPECT_EQ(label->ProcessedText(), "four\nfive\nsix");
}
