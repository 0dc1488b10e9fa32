/*
 * Drives the dialog by simulated taps and checks what a player would see and what the callbacks
 * report. TreatyScreen builds a fresh engine, a web view page and the hidden dialog; its Open
 * shows the dialog and records each answer in `calls`. The tests then cover the consent rule, the
 * reset between two openings, and the link to the terms page.
 */
#include "game/startup/UserTreatyPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/tables/ConfigStringData.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/services/BuiltInResources.h"
#include "platform/engine/Audio.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/ScrollList.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// The dialog as the title scene builds it, with a web view page, driven by a finger.
struct TreatyScreen {
    TreatyScreen() {
        RegisterBuiltInResources(*engine);
        SceneObject* pageObject = Scenes().CreateObject("WebViewPage", screen.root);
        page = pageObject->AddComponent<WebViewPage>();
        AtlasImage* rect = UITestScreen::Sprite(pageObject, "Frame", 0, {400, 300});
        auto* frame = rect->Object().AddComponent<WebViewFrame>();
        frame->frame = rect->HandleOf<WidgetBase>();
        frame->targetCamera = screen.root->GetComponentInChildren<WidgetCamera>()->HandleOf<WidgetCamera>();
        page->webView = frame->HandleOf<WebViewFrame>();
        panel = UserTreatyPanel::Build(Scenes(), screen.root, page)->GetComponent<UserTreatyPanel>();
        engine->Step();
    }

    // Each callback records its kind and the name of the object it was given, so one string checks
    // both, as in "confirm UserTreaty". The wait is twice the 0.15 seconds of the pop-in, which
    // also gives the scroll reset time to run.
    void Open() {
        panel->Open([&](SceneObject& o) { calls.push_back("confirm " + o.Name()); },
                    [&](SceneObject& o) { calls.push_back("cancel " + o.Name()); });
        driver.Wait(0.3);  // popped in
    }
    // The path follows the object names given in Build, so renaming a widget there breaks the
    // taps.
    void Tap(const std::string& part) { driver.Tap("UI Root/UserTreaty/Main/" + part); }
    bool Shown() const { return panel->Object().ActiveInHierarchy(); }
    Vector3 ContentPosition() const { return panel->ContentScrollView->GetTransform().LocalPosition(); }

    // The engine is declared first because the driver is constructed from it, and members are
    // destroyed in reverse order.
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};
    WebViewPage* page = nullptr;
    UserTreatyPanel* panel = nullptr;
    std::vector<std::string> calls;
};

}  // namespace

TEST(UserTreatyPanel, ConfirmWaitsForTheTick) {
    struct Case {
        std::vector<std::string> taps;
        std::vector<std::string> calls;
        bool shown;
    };
    // In the second row two taps on the box cancel out, so OK is refused and the dialog stays. The
    // last row shows that a tick does not turn a refusal into consent.
    const std::vector<Case> cases = {
        {{"OkButton"}, {}, true},
        {{"CheckBox", "CheckBox", "OkButton"}, {}, true},
        {{"CheckBox", "OkButton"}, {"confirm UserTreaty"}, false},
        {{"NoButton"}, {"cancel UserTreaty"}, false},
        {{"CheckBox", "NoButton"}, {"cancel UserTreaty"}, false},
    };
    for (const Case& c : cases) {
        // A new screen for each row keeps ticks and recorded calls from leaking into the next.
        TreatyScreen s;
        s.Open();
        std::string taps;
        for (const auto& tap : c.taps) {
            s.Tap(tap);
            taps += tap + " ";
        }
        EXPECT_EQ(s.calls, c.calls) << taps;
        EXPECT_EQ(s.Shown(), c.shown) << taps;
    }
}

TEST(UserTreatyPanel, EveryOpeningStartsUntickedAtTheTopOfTheText) {
    TreatyScreen s;
    EXPECT_FALSE(s.Shown());
    s.Open();
    EXPECT_TRUE(s.driver.Dump().ShowsText("使用者條款"));
    const Vector3 top = s.ContentPosition();
    s.Tap("CheckBox");
    EXPECT_TRUE(s.panel->AgreeTreaty());
    EXPECT_TRUE(s.driver.Dump().ShowsText("✓"));
    s.panel->ContentScrollView->MoveRelative({0, 80, 0});
    // Without a real move here, the later comparison with `top` would pass even if reopening never
    // reset the scroll.
    ASSERT_NE(s.ContentPosition(), top);
    s.Tap("NoButton");

    s.Open();
    EXPECT_FALSE(s.panel->AgreeTreaty());
    EXPECT_FALSE(s.driver.Dump().ShowsText("✓"));
    EXPECT_EQ(s.ContentPosition(), top);
    EXPECT_EQ(s.panel->GetTransform().LocalScale(), Vector3::One());
    const auto& plays = AudioSystem::Of(*s.engine).PlayLog();
    // One sound for each of the two openings; the log holds the clip name without its "SFX/"
    // folder.
    EXPECT_EQ(std::count_if(plays.begin(), plays.end(),
                            [](const PlayRecord& r) { return r.clipName == "connect"; }),
              2);
}

TEST(UserTreatyPanel, TheLinkOpensTheTermsPageFromTheSettings) {
    TreatyScreen s;
    ASSERT_TRUE(ConfigStringData::GetInstance().SetConfigStringDataInfo(
        R"([{"key":"UserTreatyURL","content":"https://terms.test/tc.html"}])"));
    s.Open();
    s.Tap("LinkButton");
    EXPECT_TRUE(s.engine.Log().Contains(LogLevel::Warning, "https://terms.test/tc.html"));
    WebViewFrame* frame = s.page->webView.Get();
    ASSERT_TRUE(frame->webViewObject);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the configured address must come first, followed by a UID parameter whose value is left
    // open.
    EXPECT_EQ(frame->webViewObject->Url().rfind("https://terms.test/tc.html?UID=", 0), 0u) << frame->url;
    EXPECT_TRUE(frame->webViewObject->GetVisibility());
    EXPECT_TRUE(s.Shown()) << "the dialog stays under the page";
}
