/*
 * Drives the message box the way a player would, with a finger that taps, types and holds on the
 * built-in template inside a test engine. A typical case shows the box, settles past the pop-in,
 * acts through the driver, and then compares the screen dump, the sound log, the box's fields or
 * what the callbacks recorded. Each test makes its own BoxScreen, and with it a new engine, so
 * sounds and listeners do not carry over from one test to the next.
 */
#include "game/services/ui/MsgBoxPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/services/BuiltInResources.h"
#include "game/services/ui/UITemplates.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/UIDriver.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A scene's message box from the built-in template, under a UI root, driven by a finger.
struct BoxScreen {
    // The order matters: the built-in resources are registered before the template is loaded from
    // them, and the screen exists before the copy is hung under its root. The single step at the
    // end runs a frame over the new copy before a test touches it.
    explicit BoxScreen(EngineOptions options = {}) : engine(std::move(options)) {
        RegisterBuiltInResources(*engine);
        screen = std::make_unique<UITestScreen>();
        SceneObject* copy = Scenes().CloneObjectAsChild(
            *screen->root, *Resources::Current().LoadTemplate(UITemplates::kMsgBox));
        box = copy->GetComponent<MsgBoxPanel>();
        engine->Step();
    }

    // The copy is found under its cloned name, with the parts below Window. The amount controls
    // sit one level deeper, so callers pass "NumObject/Plus" and not "Plus".
    static std::string Path(const std::string& part) { return "UI Root/MsgBox(Clone)/Window/" + part; }
    bool Shown() const { return box->Object().ActiveInHierarchy(); }
    std::string Count() const { return box->CountLabel->Text(); }
    // The pop-in is over: the window is at full size, where a finger finds its buttons.
    void Settle() { driver.Wait(0.2); }
    // Counts over the whole play log, so the number is a running total since this engine was made.
    // The log is matched by bare clip name: "connect" for the sound the panel names "SFX/connect".
    int Plays(const std::string& clip) {
        const auto& log = AudioSystem::Of(*engine).PlayLog();
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const PlayRecord& r) { return r.clipName == clip; }));
    }

    // The engine is declared first because the driver is initialized from it, and because members
    // are destroyed in reverse order, which lets the driver and the screen go while the engine
    // still exists.
    TestEngine engine;
    std::unique_ptr<UITestScreen> screen;
    UIDriver driver{*engine};
    // Not owned: it points into the cloned object in the scene.
    MsgBoxPanel* box = nullptr;
};

}  // namespace

TEST(MsgBoxPanel, EachPresentationReadsAsAPlayerSeesIt) {
    struct Case {
        const char* form;
        std::function<void(MsgBoxPanel&)> show;
        std::vector<std::string> lines;
    };
    auto nothing = [](SceneObject&) {};
    // The expected lines are compared whole and in order, so a leftover control of another form
    // fails a case just as a missing one does. The acknowledgement passes a No callback too and
    // still expects CancelButton alone, because a null `yes` is what selects that form. A line
    // break in a label appears in a dump line as backslash and n, which keeps each entry on one
    // line.
    const std::vector<Case> cases = {
        {"notice",
         [](MsgBoxPanel& b) { b.Show("", "a\\nb"); },
         {"[Label] Title: 提示", "[Label] Message: a\\nb"}},
        {"question",
         [&](MsgBoxPanel& b) { b.Show("系統", "確定要購買嗎?", nothing, nothing); },
         {"[Label] Title: 系統", "[Label] Message: 確定要購買嗎?", "[Button] YesButton \"確定\" enabled",
          "[Button] NoButton \"取消\" enabled", "[Label] Label: 確定", "[Label] Label: 取消"}},
        {"acknowledgement",
         [&](MsgBoxPanel& b) { b.Show("系統", "購買失敗", nullptr, nothing, nothing); },
         {"[Label] Title: 系統", "[Label] Message: 購買失敗", "[Button] CancelButton \"確定\" enabled",
          "[Label] Label: 確定"}},
        {"text prompt",
         [](MsgBoxPanel& b) {
             // The No callback is null here, yet NoButton is expected: the form decides which
             // buttons appear, not the callbacks given.
             b.Show(
                 "", "名稱", [](const std::string&) {}, nullptr, 12, TextInput::Validation::None);
         },
         {"[Label] Title: 提示", "[Label] Message: 名稱", "[Input] Input \"\"",
          "[Button] YesButton \"確定\" enabled", "[Button] NoButton \"取消\" enabled", "[Label] Label: 確定",
          "[Label] Label: 取消"}},
        {"amount picker",
         [](MsgBoxPanel& b) {
             // The lambda's int parameter and the final number select the amount overload; the
             // other form with five arguments ends in a callback, which 5 cannot become.
             b.Show(
                 "製作", "數量", [](int) {}, nullptr, 5);
         },
         {"[Label] Title: 製作", "[Label] Message: 數量", "[Button] Minus \"-\" enabled",
          "[Label] CountLabel: 1", "[Button] Plus \"+\" enabled", "[Button] YesButton \"確定\" enabled",
          "[Button] NoButton \"取消\" enabled", "[Label] Label: -", "[Label] Label: +", "[Label] Label: 確定",
          "[Label] Label: 取消"}},
    };
    for (const Case& c : cases) {
        // A new screen for each case, so the sound count below starts at zero and the box starts
        // hidden.
        BoxScreen s;
        EXPECT_TRUE(s.driver.Dump().Lines().empty()) << c.form;  // hidden until shown
        c.show(*s.box);
        s.Settle();
        EXPECT_EQ(s.driver.Dump().Lines(), c.lines) << c.form;
        EXPECT_EQ(s.Plays("connect"), 1) << c.form;
    }
}

TEST(MsgBoxPanel, ShowingAgainReplacesTheFormAndItsCallbacks) {
    BoxScreen s;
    std::vector<std::string> calls;
    s.box->Show(
        "", "first", [&](int n) { calls.push_back("amount " + std::to_string(n)); }, nullptr, 9);
    s.Settle();
    // Shown while the picker is still open. If its callback survived, the tap on Yes below would
    // also record "amount 1".
    s.box->Show(
        "", "second", [&](SceneObject&) { calls.push_back("yes"); },
        [&](SceneObject&) { calls.push_back("no"); });
    // Changes the text alone; the Yes callback of the second Show must still be the one that runs.
    s.box->UpdateMsg("second\\nline");
    s.Settle();
    UIScreenDump dump = s.driver.Dump();
    EXPECT_EQ(dump.Find("Plus"), nullptr);
    EXPECT_TRUE(dump.ShowsText("second\nline"));
    EXPECT_EQ(s.Plays("connect"), 1);  // already open: no second pop-in

    s.driver.Tap(BoxScreen::Path("YesButton"));
    EXPECT_EQ(calls, std::vector<std::string>{"yes"});
    EXPECT_FALSE(s.Shown());
    // Closing also clears the message, so the hidden box keeps no old text.
    EXPECT_EQ(s.box->Message->Text(), "");
    EXPECT_EQ(s.Plays("se_click"), 1);
}

TEST(MsgBoxPanel, YesCallbacksRunAfterTheCloseAndNoOrCancelBefore) {
    struct Case {
        const char* button;
        bool acknowledgement;
        bool shownDuringCallback;
        bool newBoxShown;
    };
    // With Yes the box is already hidden in the callback, so the box shown there stays and pops in
    // a second time. With No and Cancel it is still open in the callback: "again" replaces "first"
    // without a new pop-in, and the close that follows hides it.
    for (Case c : {Case{"YesButton", false, false, true}, Case{"NoButton", false, true, false},
                   Case{"CancelButton", true, true, false}}) {
        BoxScreen s;
        // Starts as the opposite of the expected value, so a callback that never ran cannot pass
        // by chance.
        bool shownDuringCallback = !c.shownDuringCallback;
        int calls = 0;
        auto again = [&](SceneObject& object) {
            ++calls;
            EXPECT_EQ(&object, &s.box->Object()) << c.button;
            shownDuringCallback = s.Shown();
            s.box->Show("", "again");
        };
        // CancelButton appears only when `yes` is null, so its case needs the other form. The
        // question form gets the same callback in all three places, and the count of one call
        // shows that a tap runs just one of them.
        if (c.acknowledgement)
            s.box->Show("", "first", nullptr, nullptr, again);
        else
            s.box->Show("", "first", again, again, again);
        s.Settle();
        s.driver.Tap(BoxScreen::Path(c.button));
        EXPECT_EQ(calls, 1) << c.button;
        EXPECT_EQ(shownDuringCallback, c.shownDuringCallback) << c.button;
        EXPECT_EQ(s.Shown(), c.newBoxShown) << c.button;
        EXPECT_EQ(s.driver.Dump().ShowsText("again"), c.newBoxShown) << c.button;
        // A box closed first and shown again pops in again.
        EXPECT_EQ(s.Plays("connect"), c.newBoxShown ? 2 : 1) << c.button;
    }
}

TEST(MsgBoxPanel, TheTextPromptDeliversTheTextAsTypedAfterTheClose) {
    struct Case {
        int limit;
        TextInput::Validation validation;
        const char* typed;
        const char* delivered;
    };
    // The first case keeps its outer spaces: nothing is trimmed. In the second the hyphen and the
    // space are refused and do not use up the limit: "ab-c 12345678" becomes "abc12345678", of
    // which the first 8 characters are "abc12345". Cutting to 8 before filtering would have left
    // "abc123".
    for (Case c : {Case{15, TextInput::Validation::None, " 小明 a ", " 小明 a "},
                   Case{8, TextInput::Validation::Alphanumeric, "ab-c 12345678", "abc12345"}}) {
        BoxScreen s;
        // Neither starting value matches what is expected, so both checks fail if the callback
        // never runs.
        std::string got = "(none)";
        bool shownDuringCallback = true;
        s.box->Show(
            "", "名稱",
            [&](const std::string& text) {
                got = text;
                shownDuringCallback = s.Shown();
            },
            nullptr, c.limit, c.validation);
        s.Settle();
        s.driver.Type(BoxScreen::Path("Input"), c.typed);
        s.driver.Tap(BoxScreen::Path("YesButton"));
        EXPECT_EQ(got, c.delivered) << c.typed;
        EXPECT_FALSE(shownDuringCallback);
    }
    // Each prompt starts empty.
    BoxScreen s;
    s.box->Show(
        "", "a", [](const std::string&) {}, nullptr, 8, TextInput::Validation::None);
    s.Settle();
    s.driver.Type(BoxScreen::Path("Input"), "old");
    // The prompt is shown again without being closed, so it is Show itself that has to empty the
    // field.
    s.box->Show(
        "", "b", [](const std::string&) {}, nullptr, 8, TextInput::Validation::None);
    EXPECT_EQ(s.box->input->Value(), "");
}

TEST(MsgBoxPanel, AmountPickerTapsStayBetweenOneAndTheMaximum) {
    struct Case {
        int maximum;
        std::vector<std::string> afterEachPlus;
        int delivered;
    };
    // With a maximum of 5 the count climbs from 1 to 5 in four taps, and two more change nothing.
    // With a maximum of 0 the lower bound wins: the count stays at 1, and Yes delivers 1.
    for (const Case& c : {Case{5, {"2", "3", "4", "5", "5", "5"}, 5}, Case{0, {"1", "1"}, 1}}) {
        BoxScreen s;
        std::vector<int> got;
        s.box->Show(
            "", "數量", [&](int n) { got.push_back(n); }, nullptr, c.maximum);
        s.Settle();
        EXPECT_EQ(s.Count(), "1");
        // Minus at the lower bound leaves the count at 1.
        s.driver.Tap(BoxScreen::Path("NumObject/Minus"));
        EXPECT_EQ(s.Count(), "1");
        std::vector<std::string> seen;
        for (size_t i = 0; i < c.afterEachPlus.size(); ++i) {
            s.driver.Tap(BoxScreen::Path("NumObject/Plus"));
            seen.push_back(s.Count());
        }
        EXPECT_EQ(seen, c.afterEachPlus);
        s.driver.Tap(BoxScreen::Path("YesButton"));
        // Comparing the whole list also proves that Yes delivered exactly once.
        EXPECT_EQ(got, std::vector<int>{c.delivered});
    }
    // A new picker opens at 1 again.
    BoxScreen s;
    s.box->Show(
        "", "", [](int) {}, nullptr, 5);
    s.Settle();
    s.driver.Tap(BoxScreen::Path("NumObject/Plus"));
    // The picker stands at 2 and is still open here, so the reset to 1 comes from Show and not
    // from a close. The label is read at once, without a frame in between.
    s.box->Show(
        "", "", [](int) {}, nullptr, 5);
    EXPECT_EQ(s.Count(), "1");
}

TEST(MsgBoxPanel, HoldingPlusOrMinusRepeatsOnTheRealTimeCounter) {
    // Frames of 20 ms, so that the repeat times fall on frames; a stopped game clock changes nothing.
    for (float timeScale : {1.0f, 0.0f}) {
        EngineOptions options;
        // At this step the waits are whole numbers of frames: 0.5 s is 25, 0.08 s is 4 and 0.24 s
        // is 12.
        options.fixedStep = 0.02;
        BoxScreen s(options);
        s.box->Show(
            "", "", [](int) {}, nullptr, 999);
        // The pop-in is settled at normal speed, before the game clock may be stopped.
        s.Settle();
        s.engine->GetTime().SetTimeScale(timeScale);

        // Each change of the count as (seconds since the press, amount).
        auto hold = [&](const std::string& control, double seconds) {
            std::vector<std::pair<double, int>> changes;
            s.driver.Press(BoxScreen::Path("NumObject/" + control));
            // Time zero for all recorded changes, read after the press has been delivered.
            double pressed = s.engine->GetTime().RealtimeSinceStartup();
            int last = s.box->useCount;
            while (s.engine->GetTime().RealtimeSinceStartup() - pressed < seconds) {
                s.engine->Step();
                // Frames without a change are skipped, so each entry is one repeat, and a count
                // held at its bound adds no more entries.
                if (s.box->useCount == last) continue;
                last = s.box->useCount;
                changes.push_back({s.engine->GetTime().RealtimeSinceStartup() - pressed, last});
            }
            s.driver.Release();
            return changes;
        };
        auto expectChanges = [&](const std::vector<std::pair<double, int>>& got,
                                 const std::vector<std::pair<double, int>>& want) {
            // The recording may run longer than the list; only its start is compared. A failed
            // ASSERT leaves just this lambda, not the test, but it does keep the loop from reading
            // past the end.
            ASSERT_GE(got.size(), want.size()) << timeScale;
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i << " " << timeScale;
                EXPECT_EQ(got[i].second, want[i].second) << i << " " << timeScale;
            }
        };

        // Up: 2 at 0.5 s, then +1 every 0.08 s to 11 at 1.22 s, 21 at 1.30 s, then +10 every 0.24 s.
        std::vector<std::pair<double, int>> up = hold("Plus", 30);
        std::vector<std::pair<double, int>> want;
        // Ten single steps; the last, at k = 9, gives 11 at 1.22 s.
        for (int k = 0; k < 10; ++k)
            want.push_back({0.5 + 0.08 * k, 2 + k});
        // The first step of ten still comes 0.08 s after the last single one, at 1.30 s; the later
        // ones are 0.24 s apart: 31 at 1.54 s and 41 at 1.78 s.
        for (int k = 0; k < 3; ++k)
            want.push_back({1.30 + 0.24 * k, 21 + 10 * k});
        expectChanges(up, want);
        // It stops at the maximum: 98 steps of 10 after 21 reach 1001, held at 999.
        ASSERT_FALSE(up.empty());
        EXPECT_EQ(up.back().second, 999);
        // That is 24.82 s, inside the 30 s hold, so the remaining five seconds brought no further
        // change.
        EXPECT_NEAR(up.back().first, 1.30 + 98 * 0.24, 1e-3);
        EXPECT_EQ(s.Count(), "999");  // a long press ends without a click

        // Down from 999: -1 steps, then -10, and the hold ends at 1.
        std::vector<std::pair<double, int>> down = hold("Minus", 0.7);
        expectChanges(down, {{0.5, 998}, {0.58, 997}, {0.66, 996}});
        EXPECT_EQ(s.box->useCount, 996);  // released: no further repeat and no click
        s.driver.Wait(1);
        EXPECT_EQ(s.box->useCount, 996);
        s.box->Show(
            "", "", [](int) {}, nullptr, 999);
        // Set directly, after Show has put the count back to 1, so that ten single steps end at 15
        // and the steps of ten soon meet the lower bound.
        s.box->useCount = 25;
        down = hold("Minus", 3);
        want.clear();
        for (int k = 0; k < 10; ++k)
            want.push_back({0.5 + 0.08 * k, 24 - k});
        want.push_back({1.30, 5});
        want.push_back({1.54, 1});  // 5 - 10 is below 1: held at 1, and the hold ends
        expectChanges(down, want);
        // An exact count this time: the hold lasts 3 s, so a repeat after 1.54 s would show as an
        // extra entry.
        EXPECT_EQ(down.size(), want.size());
        EXPECT_EQ(s.box->modifiedRange, 0);
    }
}

TEST(MsgBoxPanel, ADelayedCloseRunsOnTheTaskHostAndClosesWhateverIsShownThen) {
    BoxScreen s;
    s.box->Show("", "loading");
    // Closes within the call: no frame passes before the check.
    s.box->Close(0);
    EXPECT_FALSE(s.Shown());

    s.box->Show("", "first");
    s.box->Close(2);
    s.driver.Wait(1);
    // The close asked for over "first" is still pending. At 1.9 s "second" is visible, and at 2.1
    // s that close has hidden it.
    s.box->Show("", "second");
    s.driver.Wait(0.9);
    EXPECT_TRUE(s.driver.Dump().ShowsText("second"));
    s.driver.Wait(0.2);
    EXPECT_FALSE(s.Shown());
    EXPECT_EQ(s.box->Message->Text(), "");
}

TEST(MsgBoxPanel, ShowListenersHearEveryShowWithItsContentUntilRemoved) {
    BoxScreen s;
    std::vector<std::string> heard;
    const int id = MsgBoxPanel::AddShowListener([&](const MsgBoxPanel& box) {
        // " ok" marks a visible CancelButton and " hidden" a box heard before it opened, so each
        // entry also records the state at the moment of the call.
        heard.push_back(box.Title->Text() + "/" + box.Message->Text() +
                        (box.CancelButton->ActiveSelf() ? " ok" : "") +
                        (box.Object().ActiveSelf() ? "" : " hidden"));
    });
    // Several in one frame, each already open when heard.
    s.box->Show("a", "1");
    // No frame runs between the shows and the check, so the listener must be called inside Show.
    // The real line break in "b/2\n3 ok" shows that the text was already converted by then.
    s.box->Show("b", "2\\n3", nullptr, nullptr, [](SceneObject&) {});
    s.box->UpdateMsg("changed");  // not a show
    EXPECT_EQ(heard, (std::vector<std::string>{"a/1", "b/2\n3 ok"}));
    MsgBoxPanel::RemoveShowListener(id);
    s.box->Show("c", "4");
    EXPECT_EQ(heard.size(), 2u);
}
