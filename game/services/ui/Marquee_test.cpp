/*
 * Checks the marquee's timing, paddings and refusal to run without its parts, followed by several
 * small UI components that need little setup. MarqueeRig wires a complete marquee from a clipped
 * view, a label of fixed width, two paddings and a bar. Expected bar values follow from frame time
 * times speed, so the marquee cases step whole quarter seconds. The components after it are tested
 * through their effect on the root, bar, label or caret they are attached to.
 */
#include "game/services/ui/Marquee.h"

#include <gtest/gtest.h>

#include <string>

#include "game/services/ui/CaretFix.h"
#include "game/services/ui/Localizer.h"
#include "game/services/ui/UIRootMobile.h"
#include "game/services/ui/UIScrollBarChat.h"
#include "platform/engine/CanvasUI.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/TouchHandlers.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// 0.25 is exact in binary floating point, so waiting times add up without rounding and the test
// can tell exactly 3 s from more than 3 s.
EngineOptions QuarterSecondFrames() {
    EngineOptions options;
    options.fixedStep = 0.25;
    return options;
}

// A marquee whose view is `viewWidth` wide, showing a label `labelWidth` wide.
struct MarqueeRig {
    explicit MarqueeRig(int labelWidth = 400, float viewWidth = 300) {
        SceneObject* view = UITestScreen::Panel(screen.root, "View", 1);
        auto* panel = view->GetComponent<WidgetPanel>();
        panel->clipping = UIClipping::SoftClip;
        panel->SetBaseClipRegion({0, 0, viewWidth, 40});
        auto* scroll = view->AddComponent<ScrollList>();
        SceneObject* content = CreateObject("Content", view);
        auto* table = content->AddComponent<CellTable>();
        WidgetBase* begin = UITestScreen::Sprite(content, "0 Begin", 1, {10, 10});
        TextLabel* label = UITestScreen::Label(content, "1 Text", "");
        label->SetOverflow(TextLabelOverflow::ClampContent);
        // The width must stay as given here, whatever the text, because the expected speeds and
        // end paddings are worked out from it.
        label->SetDimensions(labelWidth, 40);
        WidgetBase* end = UITestScreen::Sprite(content, "2 End", 1, {10, 10});
        SceneObject* barObject = CreateObject("Bar", screen.root);
        auto* bar = barObject->AddComponent<ScrollListBar>();

        marquee = CreateObject("Marquee", screen.root)->AddComponent<Marquee>();
        marquee->textLabel = label->HandleOf<TextLabel>();
        marquee->scrollView = scroll->HandleOf<ScrollList>();
        marquee->contentTable = table->HandleOf<CellTable>();
        marquee->beginPaddingWidget = begin->HandleOf<WidgetBase>();
        marquee->endPaddingWidget = end->HandleOf<WidgetBase>();
        marquee->scrollBar = bar->HandleOf<ValueBar>();
        // The locals above hide the members of the same name, hence this-> on the left side.
        this->bar = bar;
        this->label = label;
        this->begin = begin;
        this->end = end;
        engine->Step();
    }

    // Comes before screen so that the engine exists when the screen is built and is destroyed
    // after it.
    TestEngine engine{QuarterSecondFrames()};
    UITestScreen screen;
    Marquee* marquee = nullptr;
    ScrollListBar* bar = nullptr;
    TextLabel* label = nullptr;
    WidgetBase* begin = nullptr;
    WidgetBase* end = nullptr;
};

const std::string kTwenty = "abcdefghijklmnopqrst";

}  // namespace

TEST(Marquee, APassTakesTheTextsLengthOverTheSpeedAndReplaysAfterItsPause) {
    MarqueeRig m;
    m.marquee->Setup(kTwenty, 2, 3, true);
    // 2 characters per second over 20 characters; the label, 400 wide, exceeds the view of 300, so
    // the count is not stretched.
    EXPECT_FLOAT_EQ(m.marquee->speed, 0.1f);
    EXPECT_EQ(m.begin->Width(), 300);  // a view wide of blank before the text
    EXPECT_EQ(m.end->Width(), 2);      // label wider than the view: no end padding (the least a widget has)
    // 20 frames of 0.25 s at 0.1 per second add 0.025 each, which makes 0.5.
    m.engine->StepSeconds(5);
    EXPECT_NEAR(m.bar->Value(), 0.5f, 1e-5);
    m.engine->StepSeconds(5);
    EXPECT_NEAR(m.bar->Value(), 1, 1e-5);  // ten seconds a pass (the last step may fall short in floats)
    // The frame that finds the bar at 1 counts its own 0.25 s towards the pause, so endTime does
    // not start from 0.
    m.engine->Step();
    EXPECT_FLOAT_EQ(m.bar->Value(), 1);
    EXPECT_FLOAT_EQ(m.marquee->endTime, 0.25f);
    m.engine->StepSeconds(2.75);  // exactly 3 s at the end: not yet more than RestartTime
    EXPECT_FLOAT_EQ(m.bar->Value(), 1);
    // endTime reaches 3.25, which exceeds 3; Replay then clears both the bar and endTime within
    // the same Update.
    m.engine->Step();  // more than 3 s: replayed
    EXPECT_FLOAT_EQ(m.bar->Value(), 0);
    EXPECT_FLOAT_EQ(m.marquee->endTime, 0);

    // A negative RestartTime turns replaying off, and 30 s would be long enough for three passes.
    m.marquee->Setup(kTwenty, 2, -1, true);
    m.engine->StepSeconds(30);
    EXPECT_FLOAT_EQ(m.bar->Value(), 1);  // stays at the end
}

TEST(Marquee, AViewWiderThanTheLabelStretchesThePass) {
    MarqueeRig m(200, 400);
    // The pass takes 20 s instead of 10, because the text has to cross a view twice its own width.
    // The end padding fills the remaining 400 - 200.
    m.marquee->Setup(kTwenty, 2, -1, true);
    EXPECT_FLOAT_EQ(m.marquee->speed, 2.0f / 40);  // 400 x 20 / 200 characters
    EXPECT_EQ(m.end->Width(), 200);
}

TEST(Marquee, WithoutAllItsPartsItKeepsTextAndState) {
    MarqueeRig m;
    // Sets playing to true, so that the refused Pause further down has a state it could have
    // changed.
    m.marquee->Setup("old", true);
    // One empty handle is enough for CannotUse, even though the label itself is still there.
    m.marquee->endPaddingWidget = {};
    EXPECT_TRUE(m.marquee->CannotUse());
    m.marquee->Setup("new", 5, 2, false);
    EXPECT_EQ(m.label->Text(), "old");
    EXPECT_FLOAT_EQ(m.marquee->CharacterPerSecond(), 5);  // the settings are still stored
    EXPECT_FLOAT_EQ(m.marquee->RestartTime, 2);
    m.marquee->Pause();
    EXPECT_TRUE(m.marquee->playing);
}

TEST(Marquee, EmptyTextOrNoSpeedStandsStill) {
    MarqueeRig m;
    // With empty text CalculateSpeed returns before it resizes the paddings.
    m.marquee->Setup("", 2, -1, true);
    EXPECT_FLOAT_EQ(m.marquee->speed, 0);
    // A rate of 0 goes further than empty text: the speed stays 0, yet the paddings are still
    // resized.
    m.marquee->Setup(kTwenty, 0, -1, true);
    EXPECT_FLOAT_EQ(m.marquee->speed, 0);
    // The marquee asks for a width of 0 and the widget keeps its minimum of 2.
    EXPECT_EQ(m.begin->Width(), 2);  // no blank lead-in without speed
    m.engine->StepSeconds(2);
    // playing is true here; the bar stays put only because each frame adds time multiplied by a
    // speed of 0.
    EXPECT_FLOAT_EQ(m.bar->Value(), 0);
}

TEST(UIRootMobile, TheScreensShapePicksTheDesignHeightAndTheFit) {
    struct Case {
        float w, h;
        int manualHeight;
        bool fitWidth, fitHeight;  // as left: the root starts with fit height only
    };
    // The rows sit on or near the limits between shapes. At 1080 x 2160 the height stays that of
    // 16:9 and only the fit changes from height to width, while 16:10 gives 640 * 1.6 = 1024.
    const Case cases[] = {
        {1080, 1920, 1136, false, true},  // exactly 16:9
        {1080, 2160, 1136, true, false},  // beyond 16:9
        {768, 1024, 854, false, true},    // exactly 4:3
        {1200, 1920, 1024, false, true},  // exactly 16:10
        {1080, 1700, 1007, true, false},  // 3:2 class, taller
        {1920, 1080, 854, false, true},   // wider than high
    };
    for (const Case& c : cases) {
        TestEngine engine;
        // Screen size and the root's settings must be in place before UIRootMobile is added, since
        // the results are checked without stepping a frame.
        UISystem::Get().SetScreenSize({c.w, c.h});
        SceneObject* root = WidgetRoot::Create();
        auto* ui = root->GetComponent<WidgetRoot>();
        ui->scalingStyle = UIScaling::ConstrainedOnMobiles;
        ui->fitWidth = false;
        ui->fitHeight = true;
        auto* mobile = root->AddComponent<UIRootMobile>();
        EXPECT_EQ(ui->manualWidth, 640);
        EXPECT_EQ(ui->manualHeight, c.manualHeight) << c.w << " x " << c.h;
        EXPECT_EQ(ui->fitWidth, c.fitWidth) << c.w << " x " << c.h;
        EXPECT_EQ(ui->fitHeight, c.fitHeight) << c.w << " x " << c.h;
        EXPECT_EQ(mobile->ActualHeight(), c.manualHeight);
        EXPECT_EQ(root->GetComponent<WidgetPanel>()->BaseClipRegion(),
                  (Vector4{0, 0, 640, static_cast<float>(c.manualHeight)}));
    }
}

// scalingStyle is left at its default here, so the design size of 720 x 1280 must survive and the
// clip region must follow it.
TEST(UIRootMobile, ARootInAnotherModeOnlyGetsTheClipRegion) {
    TestEngine engine;
    UISystem::Get().SetScreenSize({1080, 1920});
    SceneObject* root = WidgetRoot::Create();
    auto* ui = root->GetComponent<WidgetRoot>();
    ui->manualWidth = 720;
    ui->manualHeight = 1280;
    root->AddComponent<UIRootMobile>();
    EXPECT_EQ(ui->manualHeight, 1280);
    EXPECT_EQ(root->GetComponent<WidgetPanel>()->BaseClipRegion(), (Vector4{0, 0, 720, 1280}));
}

TEST(UIScrollBarChat, DragsOfTheChatAreaMoveTheBar) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* chat = CreateObject("Chat", screen.root);
    auto* bar = CreateObject("Bar", screen.root)->AddComponent<UIScrollBarChat>();
    bar->ChatGameObject = chat->GetHandle();
    bar->SetValue(0.5f);
    // A frame passes before the chat's drag handler is used, leaving the bar time to attach itself
    // to it.
    engine->Step();
    // Calls the handler directly, without a touch. A drag of 10 adds 0.2, that is 0.02 per unit;
    // the drag of 100 below would add 2 and is held at 1.
    TouchHandlers::Get(*chat)->onDrag(*chat, {0, 10});
    EXPECT_FLOAT_EQ(bar->Value(), 0.7f);
    TouchHandlers::Get(*chat)->onDrag(*chat, {0, 100});
    EXPECT_FLOAT_EQ(bar->Value(), 1);
}

TEST(Localizer, FillsItsLabelWhenEnabled) {
    TestEngine engine;
    UITestScreen screen;
    TextLabel* label = UITestScreen::Label(screen.root, "Title", "before");
    // Adding the component enables it at once, before a key can be set.
    auto* localizer = label->Object().AddComponent<Localizer>();
    EXPECT_EQ(label->Text(), "\"\"");  // enabled with no key yet: the empty key's missing caption
    localizer->content.key = "Setting_Title";
    // Switching the object off and on runs WhenEnabled again, which is what picks up the new key.
    label->Object().SetActive(false);
    label->Object().SetActive(true);
    EXPECT_EQ(label->Text(), "\"Setting_Title\"");  // no caption table here: the key in quotes
    EXPECT_EQ(localizer->content.target.Get(), label);
}

TEST(CaretFix, GivesTheCaretTheDefaultMaterialAFrameLater) {
    TestEngine engine;
    SceneObject* field = CreateObject("Name");
    field->AddComponent<InputField>();
    field->AddComponent<CaretFix>();
    // Looked up by name before any frame has run, so the field must already have created its caret
    // child when it was added.
    auto* caret = field->GetTransform().Find("Name Input Caret")->Object().GetComponent<CanvasRenderer>();
    engine->Step();
    // After one frame the material is still unset; two more frames are allowed before it is
    // expected.
    EXPECT_EQ(caret->GetMaterial(), nullptr);
    engine->StepFrames(2);
    EXPECT_EQ(caret->GetMaterial(), Canvas::GetDefaultMaterial());
    EXPECT_EQ(caret->GetTexture(), Canvas::WhiteTexture());
    EXPECT_EQ(caret->GetTexture()->GetPixel(0, 0), (Color32{255, 255, 255, 255}));
}
