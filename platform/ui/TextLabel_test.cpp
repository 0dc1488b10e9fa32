/*
 * Checks how a label reads markup, in its processed text, its coloured runs and its printed size,
 * with interpretation on and off. Each test sets up an engine and a screen before making its
 * label; the shared tint belongs to the current engine.
 */
#include "platform/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/UISystem.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

TEST(TextLabel, MarkupIsInterpretedOnDisplayAndALiteralLabelShowsItAsTyped) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // A colour tag has six or eight hex digits; with three or five the brackets stay as text. An
    // unmatched [-] is still taken out, and [[ stands for one bracket.
    const Case cases[] = {
        {"[ff0000]Red[-] and plain", "Red and plain"},
        {"[FF8787]private[-]", "private"},
        {"[ff000080]half[-]", "half"},
        {"[b]bold[/b] [i]it[/i] [u]u[/u] [s]s[/s] [url=x]link[/url]", "bold it u s link"},
        {"[abc]not a tag[-]", "[abc]not a tag"},
        {"[12345]five digits", "[12345]five digits"},
        {"open [ only", "open [ only"},
        {"a\nb", "a\nb"},
        {"[[ff0000]escaped[[-]", "[ff0000]escaped[-]"},
    };
    TestEngine engine;
    UITestScreen screen;
    TextLabel* l = UITestScreen::Label(screen.root, "L", "");
    for (const auto& c : cases) {
        // The previous case left it off.
        l->SetSupportEncoding(true);
        l->SetText(c.text);
        EXPECT_EQ(l->ProcessedText(), c.shown) << c.text;
        l->SetSupportEncoding(false);
        EXPECT_EQ(l->ProcessedText(), c.text);
    }
}

TEST(TextLabel, EscapedTextInsideAWrapKeepsTheWrapsColourAndReadsAsTyped) {
    TestEngine engine;
    UITestScreen screen;
    TextLabel* l = UITestScreen::Label(screen.root, "L", "");
    const std::string typed = "[ff0000]red?[-][-] [b]x [[";
    // The typed text holds a colour tag and two closing tags; without the escape they would act as
    // markup and end the green wrap early.
    l->SetText("[00ff00]" + UIText::Escape(typed) + "[-]after");
    EXPECT_EQ(l->ProcessedText(), typed + "after");
    const auto runs = UIText::Parse(l->Text(), Color::White());
    // Two runs only: the whole typed text in green, then the rest back in white.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, typed);
    EXPECT_EQ(runs[0].color, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].color, Color::White());
}

TEST(TextLabel, RunsCarryTheMarkupColourTimesLabelColourAndSharedTint) {
    TestEngine engine;
    UITestScreen screen;
    TextLabel* l = UITestScreen::Label(screen.root, "L", "[ff0000]red [00ff00]green[-] back[-] end");
    auto runs = l->Runs();
    // Colours nest: the first [-] ends green and returns to red, the second returns to white.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "red ");
    EXPECT_EQ(runs[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(runs[2].text, " back");
    EXPECT_EQ(runs[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[3].color, Color::White());

    UISystem::Get().textTint = {0.5f, 0.5f, 0.5f, 1};
    l->SetColor({1, 1, 0, 1});
    // White markup times yellow label times half grey: red is 1 * 1 * 0.5 = 0.5, blue 1 * 0 * 0.5
    // = 0.
    EXPECT_EQ(l->Runs()[3].color, (Color{0.5f, 0.5f, 0, 1}));
    UISystem::Get().textTint = Color::White();

    l->SetSupportEncoding(false);
    // Without interpretation the markup is ordinary text, so nothing splits it.
    ASSERT_EQ(l->Runs().size(), 1u);
    EXPECT_EQ(l->Runs()[0].text, l->Text());
}

TEST(TextLabel, AResizingLabelTakesItsPrintedSize) {
    TestEngine engine;
    UITestScreen screen;
    TextLabel* l = UITestScreen::Label(screen.root, "L", "");
    l->SetFontSize(20);
    l->SetOverflow(TextLabelOverflow::ResizeFreely);
    l->SetText("[ff0000]abcd[-]\n提示");
    EXPECT_EQ(l->Width(), 40);   // four ASCII characters at half the font size; two others at full size
    EXPECT_EQ(l->Height(), 40);  // two lines
    l->SetSupportEncoding(false);
    // The tags now count: 8 + 4 + 3 = 15 characters at 10 each, wider than the second line's 40.
    EXPECT_EQ(l->Width(), (15 + 0) * 10);
}
