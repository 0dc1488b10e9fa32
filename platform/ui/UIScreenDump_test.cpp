/*
 * Builds one small screen and compares its dump with the exact lines expected, first untouched and
 * then after simulated taps and typing. The fixture's constructor lays out two overlapping panels
 * with controls in different states, plus a few things that must not appear, and runs one frame
 * before a test looks. Each test makes its own fixture, so a tap in one can't change what the
 * other reads.
 */
#include "platform/ui/UIScreenDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/ToggleSwitch.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A terms dialog over a title screen: what the dump should read, top of the drawing order last.
struct Screen {
    // Declared first because the members below need it: the driver is built from *engine, and
    // members are made in this order and destroyed in reverse.
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};
    ToggleSwitch* agree = nullptr;
    PushButton* ok = nullptr;
    SceneObject* dialog = nullptr;

    Screen() {
        SceneObject* title = UITestScreen::Panel(screen.root, "Title", 0);
        UITestScreen::Label(title, "Version", "ver. 0.8.2", 5);
        UITestScreen::Label(title, "PublicID", "", 5);  // empty: nothing shown
        UITestScreen::Button(title, "Login", "登入", 2, {0, -400});

        // Made before its panel's content so that tree order and drawing order differ.
        dialog = UITestScreen::Panel(screen.root, "Dialog", 10);
        // A plain sprite, which gives no line of its own; only labels and controls do.
        UITestScreen::Sprite(dialog, "Frame", 0, {600, 800});
        UITestScreen::Label(dialog, "Heading", "[ffcc00]提示[-]", 3);
        UITestScreen::Label(dialog, "Body", "a\nb", 2);
        ok = UITestScreen::Button(dialog, "Confirm", "確定", 4, {-150, -300});
        // Starts disabled so that the toggle's onChange below has something visible to change.
        ok->SetIsEnabled(false);
        UITestScreen::Button(dialog, "Cancel", "取消", 4, {150, -300});
        PushButton* check = UITestScreen::Button(dialog, "Agree", "", 4, {0, -200}, {60, 60});
        agree = check->Object().AddComponent<ToggleSwitch>();
        AtlasImage* tick = UITestScreen::Sprite(&check->Object(), "Tick", 5, {40, 40});
        agree->activeSprite = tick->HandleOf<WidgetBase>();
        // Captures the fixture itself and looks up ok and agree when it runs, so the fixture must
        // stay where it was built.
        agree->onChange.push_back(EventAction([this] { ok->SetIsEnabled(agree->Value()); }));
        TextLabel* literal = UITestScreen::Label(dialog, "Markup", "[b]as typed[/b]", 6);
        // With markup switched off the brackets must come out as typed, in contrast to Heading,
        // whose colour tags vanish.
        literal->SetSupportEncoding(false);
        TextLabel* faded = UITestScreen::Label(dialog, "Faded", "invisible", 6);
        // Active but fully transparent, which must hide it as surely as the inactive panel hides
        // Secret below.
        faded->SetAlpha(0);
        SceneObject* hidden = UITestScreen::Panel(dialog, "Hidden", 11);
        UITestScreen::Label(hidden, "Secret", "not shown", 0);
        hidden->SetActive(false);

        SceneObject* inputBox = &UITestScreen::Sprite(dialog, "Code", 1, {300, 50}, {0, 100})->Object();
        inputBox->AddComponent<UICollider>();
        auto* input = inputBox->AddComponent<TextInput>();
        input->label = UITestScreen::Label(inputBox, "Label", "", 2)->HandleOf<TextLabel>();
        input->SetDefaultText("請輸入");
        engine->Step();
    }
};

}  // namespace

TEST(UIScreenDump, ASmallScreenReadsAsAPlayerSeesItInDrawingOrder) {
    Screen s;
    // Title's panel depth 0 puts its lines before all of Dialog's at 10. Within Dialog, Body and
    // the input's Label both have depth 2, and Body comes first because it was made earlier.
    // PublicID, Faded and Secret leave no line.
    EXPECT_EQ(s.driver.Dump().Lines(), (std::vector<std::string>{
                                           "[Button] Login \"登入\" enabled",
                                           "[Label] Label: 登入",
                                           "[Label] Version: ver. 0.8.2",
                                           "[Input] Code \"\" (default \"請輸入\")",
                                           "[Label] Body: a\\nb",
                                           "[Label] Label: 請輸入",
                                           "[Label] Heading: 提示",
                                           "[Button] Confirm \"確定\" disabled",
                                           "[Button] Cancel \"取消\" enabled",
                                           "[Toggle] Agree off",
                                           "[Label] Label: 確定",
                                           "[Label] Label: 取消",
                                           "[Label] Markup: [b]as typed[/b]",
                                       }));
}

TEST(UIScreenDump, TheDumpFollowsWhatAFingerDoes) {
    Screen s;
    // Flips the toggle, whose onChange then enables Confirm; the check on Confirm below relies on
    // that chain.
    s.driver.Tap("UI Root/Dialog/Agree");
    s.driver.Type("UI Root/Dialog/Code", "abc");
    UIScreenDump dump = s.driver.Dump();
    // An assertion, not an expectation: it ends the test here if the toggle is missing.
    ASSERT_NE(dump.Find("Agree"), nullptr);
    EXPECT_EQ(dump.Find("UI Root/Dialog/Confirm")->ToString(), "[Button] Confirm \"確定\" enabled");
    std::vector<std::string> lines = dump.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Toggle] Agree on"), lines.end());
    // The default text stays in the line although a value has been typed, and the input is still
    // selected after typing.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Input] Code \"abc\" (default \"請輸入\") selected"),
              lines.end());
    // ShowsText looks at labels only, so this proves that the typed text reached the input's label
    // and not just its value.
    EXPECT_TRUE(dump.ShowsText("abc"));

    // Closing the dialog leaves the title screen, and the finger now reaches the log-in button.
    s.dialog->SetActive(false);
    dump = s.driver.Dump();
    // Login's caption comes before the version because it is drawn lower, although it was made
    // later.
    EXPECT_EQ(dump.Texts(), (std::vector<std::string>{"登入", "ver. 0.8.2"}));
    EXPECT_EQ(s.driver.Tap("UI Root/Title/Login"), s.driver.Find("UI Root/Title/Login"));
}
