/*
 * Tests the web view frame in a test engine, partly through the page that owns it and partly
 * directly. PageScreen builds a screen with one page and one frame and steps the engine once, so
 * that the frame has started and its view exists before a test begins. The tests then open
 * addresses, deliver page messages or move the rectangle, and read the result from the view's
 * recorded loads, margins and visibility, from the log and from the list of played sounds. Cases
 * that need a clean log or view build a new PageScreen each time.
 */
#include "game/device/WebViewFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/device/WebViewPage.h"
#include "game/services/BuiltInResources.h"
#include "platform/engine/Audio.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A page with its frame: a 400 x 300 rectangle centred at (100, 50) on a screen whose virtual pixels
// are screen pixels.
struct PageScreen {
    explicit PageScreen(const std::string& deviceID = "abcdefghijkl") {
        RegisterBuiltInResources(*engine);
        ClientData& data = ClientData::instance();
        data.UID = "U42";
        data.LocalDataCache.emplace().deviceID = deviceID;
        SceneObject* pageObject = Scenes().CreateObject("WebViewPage", screen.root);
        page = pageObject->AddComponent<WebViewPage>();
        // Size and centre give world corners (100 - 200, 50 - 150) = (-100, -100) and (100 + 200,
        // 50 + 150) = (300, 200), the figures behind the expected margins.
        AtlasImage* rect = UITestScreen::Sprite(pageObject, "Frame", 0, {400, 300}, {100, 50});
        frame = rect->Object().AddComponent<WebViewFrame>();
        // The rectangle and the camera have to be set before the step below, because the frame
        // fits its margins when it starts.
        frame->frame = rect->HandleOf<WidgetBase>();
        frame->targetCamera = screen.root->GetComponentInChildren<WidgetCamera>()->HandleOf<WidgetCamera>();
        page->webView = frame->HandleOf<WebViewFrame>();
        // Runs the frame's Start, which makes the view; View() relies on this.
        engine->Step();
    }

    WebViewPane& View() { return *frame->webViewObject; }
    // The play log names a clip without its folder, so the sound "SFX/ok" is counted as "ok".
    int Plays(const std::string& clip) {
        const auto& log = AudioSystem::Of(*engine).PlayLog();
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const PlayRecord& r) { return r.clipName == clip; }));
    }

    // Declared first because the client data, the scene and the screen all need a running engine;
    // members are destroyed in reverse order, so it also goes last.
    TestEngine engine;
    UITestScreen screen;
    WebViewPage* page = nullptr;
    WebViewFrame* frame = nullptr;
};

// Replaces the number so that addresses can be compared as text. The pattern is tied to the end,
// so the comparison also checks that the number comes last.
std::string WithoutRandom(const std::string& url) {
    return std::regex_replace(url, std::regex("&randommagic=[0-9]+$"), "&randommagic=N");
}

}  // namespace

TEST(WebViewFrame, StartsTheViewOpaqueWithTheUserAgentAndTheRectanglesMargins) {
    PageScreen s;
    WebViewPane& view = s.View();
    EXPECT_TRUE(view.IsInitialized());
    EXPECT_FALSE(view.Transparent());
    EXPECT_EQ(view.UserAgent(), WebViewFrame::kUserAgent);
    // The single load is the one StartFrame makes before any address has been asked for; later
    // tests count it too.
    EXPECT_EQ(view.LoadedUrls(), std::vector<std::string>{""});
    // Corners (-100, -100) and (300, 200) of the world are screen pixels (260, 540) and (660, 840).
    EXPECT_EQ(view.CurrentMargins(), (WebViewPane::Margins{260, 440, 60, 540}));
    EXPECT_EQ(s.frame->msgKeywords.size(), 10u);
    EXPECT_EQ(s.frame->msgKeywords.front(), "*EnterAvatarEditor");
    EXPECT_EQ(s.frame->msgKeywords.back(), "*EnterHouse");
}

TEST(WebViewFrame, OpeningDecoratesTheAddressWithTheIdTheTagAndARandomNumber) {
    struct Case {
        std::string url, deviceID, shown;
    };
    // Besides the three forms of separator, the cases cover the limit of the device tag: an id of
    // 8 characters gives no tag but keeps the bare "im=", while one of 9 gives its first 8.
    const std::vector<Case> cases = {
        {"https://news.test/a", "abcdefghijkl", "https://news.test/a?UID=U42&im=abcdefgh&randommagic=N"},
        {"https://news.test/a?lang=tc", "abcdefghijkl",
         "https://news.test/a?lang=tc&UID=U42&im=abcdefgh&randommagic=N"},
        {"https://news.test/a?", "abcdefghijkl", "https://news.test/a?UID=U42&im=abcdefgh&randommagic=N"},
        {"http://news.test/a", "abcdefgh", "http://news.test/a?UID=U42&im=&randommagic=N"},
        {"http://news.test/a", "abcdefghi", "http://news.test/a?UID=U42&im=abcdefgh&randommagic=N"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the device id is fixed when the screen is made.
        PageScreen s(c.deviceID);
        s.page->OpenWebview(c.url, nullptr);
        EXPECT_EQ(WithoutRandom(s.frame->url), c.shown) << c.url;
        EXPECT_EQ(s.View().Url(), s.frame->url);
        EXPECT_TRUE(s.View().GetVisibility());
        EXPECT_TRUE(s.frame->Object().ActiveSelf());
        // The random number is the last value, so it starts after the last "=".
        const int r = std::stoi(s.frame->url.substr(s.frame->url.rfind('=') + 1));
        EXPECT_GE(r, 0);
        // The upper end of the range is exclusive, so 9999999 itself is never drawn.
        EXPECT_LT(r, 9999999);
    }
}

TEST(WebViewFrame, AnAddressKeepsTheValuesItAlreadyCarries) {
    PageScreen s;
    s.page->OpenWebview("https://news.test/a", nullptr);
    const std::string opened = s.frame->url;
    // The address already has all three values, so it must come back unchanged, with the same
    // random number.
    s.frame->ShowURL(opened);
    EXPECT_EQ(s.frame->url, opened) << "every value is there already";

    // Cuts off only the random number; the id and the tag stay and must not be added a second
    // time.
    const std::string decorated = opened.substr(0, opened.find("&randommagic="));
    s.frame->ShowURL(decorated);
    EXPECT_EQ(WithoutRandom(s.frame->url), decorated + "&randommagic=N");

    s.frame->ShowURL("https://news.test/b?UID=other&im=x&randommagic=7");
    EXPECT_EQ(s.frame->url, "https://news.test/b?UID=other&im=x&randommagic=7");
    // One load from the start, one from opening the page and three from the direct calls, so an
    // address shown again is loaded again.
    EXPECT_EQ(s.View().LoadedUrls().size(), 5u) << "the existing view loads each address";
}

TEST(WebViewFrame, TheLogLineLeavesOutThePlayersIdAndTag) {
    PageScreen s;
    s.page->OpenWebview("https://news.test/a?lang=tc", nullptr);
    // The logged address ends before the "?", so the page's own "lang=tc" is left out together
    // with the added values.
    EXPECT_TRUE(s.engine.Log().Contains(LogLevel::Info, "[WebView] ShowURL: https://news.test/a"));
    EXPECT_FALSE(s.engine.Log().AnyContains("U42"));
    // The tag is the beginning of the device id, so this also rules out the whole id.
    EXPECT_FALSE(s.engine.Log().AnyContains("abcdefgh"));
}

TEST(WebViewFrame, OnlyWebAddressesAreShown) {
    for (const char* url : {"", "javascript:alert(1)", "file:///data/userDataCache", "intent://x", "http://",
                            "https:///path", "ftp://files.test/a"}) {
        PageScreen s;
        // Tried both through the page and directly on the frame, because each has to refuse the
        // address by itself.
        s.page->OpenWebview(url, [] {});
        s.frame->ShowURL(url);
        EXPECT_EQ(s.View().LoadedUrls(), std::vector<std::string>{""}) << url;
        EXPECT_FALSE(s.View().GetVisibility()) << url;
        // A refused address must not leave its callback behind, or a later close would run it for
        // a page that never opened.
        EXPECT_FALSE(s.page->close) << url;
    }
    // A fresh screen, so that the warning and the shown page belong to these two calls alone.
    PageScreen s;
    s.page->OpenWebview("", nullptr);
    EXPECT_TRUE(s.engine.Log().Contains(LogLevel::Warning, "URL is empty, open webview failed."));
    s.page->OpenWebview("HTTPS://news.test/a", nullptr);
    EXPECT_TRUE(s.View().GetVisibility()) << "the scheme is read in any case";
}

TEST(WebViewFrame, ClosingHidesThePageAndRunsTheLastCallbackEachTime) {
    PageScreen s;
    s.page->CloseWebview();  // nothing opened, no callback: only hides
    EXPECT_FALSE(s.frame->Object().ActiveSelf());

    int closed = 0;
    s.page->OpenWebview("https://news.test/a", [&] { ++closed; });
    EXPECT_TRUE(s.frame->Object().ActiveSelf());
    s.page->CloseWebview();
    EXPECT_FALSE(s.View().GetVisibility());
    EXPECT_FALSE(s.frame->Object().ActiveSelf());
    // Closing does not check whether the page is already hidden, so the callback runs a second
    // time.
    s.page->CloseWebview();
    EXPECT_EQ(closed, 2) << "the callback stays set";
    EXPECT_EQ(s.View().Url(), s.frame->url) << "the address stays loaded while hidden";
}

TEST(WebViewFrame, PageMessagesPlayTheSoundWhenTheyBeginWithAKeyword) {
    PageScreen s;
    struct Case {
        std::string message;
        int plays;
    };
    // The keyword has to stand at the very start and be complete: "x*EnterItem" has it too late,
    // "EnterItem" lacks the star, and "*Enter" is only the beginning of several keywords.
    const std::vector<Case> cases = {
        {"*EnterItem?id=5", 1}, {"*EnterHouse", 1}, {"EnterItem", 0}, {"x*EnterItem", 0}, {"*Enter", 0}};
    for (const Case& c : cases) {
        // The play log keeps growing through the loop, so each case is measured by the difference.
        const int before = s.Plays("ok");
        ASSERT_TRUE(s.View().DeliverMessage(c.message));
        EXPECT_EQ(s.Plays("ok") - before, c.plays) << c.message;
        EXPECT_TRUE(s.engine.Log().Contains(LogLevel::Info, "[onJS] " + c.message));
    }
}

TEST(WebViewFrame, MarginsFollowTheRectangleOrTheWholeScreen) {
    PageScreen s;
    // Screen pixels are world positions plus (360, 640), half the 720 x 1280 view, so the corners
    // land at (0, 50) and (400, 350). That gives left 0, top 1280 - 350 = 930, right 720 - 400 =
    // 320 and bottom 50.
    s.frame->GetTransform().SetLocalPosition(Vector2{-160, -440});  // corners (-360, -590), (40, -290)
    // Moving the rectangle does not move the view by itself; the margins are worked out again on
    // this call.
    s.page->SetMarins(false);
    EXPECT_EQ(s.View().CurrentMargins(), (WebViewPane::Margins{0, 930, 320, 50}));
    EXPECT_TRUE(s.engine.Log().Contains(
        LogLevel::Info, "LT:(0,930) (320,50) \ncw:720 ch:1280\n fw:400 fh:300,\n sw:1280 sh:720"));
    s.page->SetMarins(true);
    EXPECT_EQ(s.View().CurrentMargins(), (WebViewPane::Margins{0, 0, 0, 0}));
}

TEST(WebViewFrame, BeforeItsViewExistsTheFrameIgnoresHidingAndMargins) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* o = Scenes().CreateObject("Frame", screen.root);
    // Made inactive before the frame is added, so Start does not run and no view is made.
    o->SetActive(false);  // never started
    auto* frame = o->AddComponent<WebViewFrame>();
    // Asks to show, not to hide: had the call gone past its check for a view, the object would
    // have become active, which the last line would notice.
    frame->SetVisibility(true, false);
    frame->SetMarins(true);
    EXPECT_FALSE(frame->webViewObject);
    EXPECT_FALSE(o->ActiveSelf());
}

TEST(WebViewFrame, PageCommandsHideOnlyForAHomeRequestOrAReadableQuest) {
    struct Case {
        const char* name;
        // A pointer to a member function lets one loop run four different commands with the same
        // checks.
        void (WebViewFrame::*command)(const std::string&);
        std::string data;
        bool hidden;
        LogLevel level;
        std::string log;
    };
    // An empty log text means that no message is checked. "{}" counts as a readable quest because
    // its members are optional, so it hides the page like a full one.
    const std::vector<Case> cases = {
        {"home", &WebViewFrame::BackToHomePage, "", true, LogLevel::Info, ""},
        {"quest", &WebViewFrame::StartQuest, R"({"aid":3,"sid":1})", true, LogLevel::Info, ""},
        {"quest without members", &WebViewFrame::StartQuest, "{}", true, LogLevel::Info, ""},
        {"empty quest", &WebViewFrame::StartQuest, "", false, LogLevel::Warning,
         "Missing web api data! (StartQuest)"},
        {"unreadable quest", &WebViewFrame::StartQuest, "{aid", false, LogLevel::Error, "WebQuest: not JSON"},
        {"music", &WebViewFrame::StartBGM, "", false, LogLevel::Warning, "Missing web api data! (StartBGM)"},
        {"user data", &WebViewFrame::UpdateUserData, "{}", false, LogLevel::Info, ""},
    };
    for (const Case& c : cases) {
        PageScreen s;
        // The page has to be visible first, or a command that hides nothing could not be told from
        // one that does.
        s.page->OpenWebview("https://news.test/a", nullptr);
        (s.frame->*c.command)(c.data);
        EXPECT_EQ(s.View().GetVisibility(), !c.hidden) << c.name;
        if (!c.log.empty()) {
            // Level and text must match in the same line, so a warning with the right words does
            // not pass for an error.
            bool found = false;
            for (const LogLine& line : s.engine.Log().Lines())
                found = found || (line.level == c.level && line.text.find(c.log) != std::string::npos);
            EXPECT_TRUE(found) << c.name << "\n" << s.engine.Log().Dump();
        }
    }
}
