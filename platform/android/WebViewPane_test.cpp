/*
 * Runs a view from calls before Init through to its destruction, checking its state and then the
 * exact calls on the bridge. A second test covers separate ids and a view without a callback.
 */
#include "platform/android/WebViewPane.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

TEST(WebViewPaneTest, RecordsEveryCallAndDeliversPageMessages) {
    platform::testing::TestEngine engine;
    SceneObject* holder = CreateObject("WebViewPane");
    auto* view = holder->AddComponent<WebViewPane>();
    std::vector<std::string> messages;

    // This is the first recorded call, so it gives the view its id although nothing loads.
    view->LoadURL("https://example.com/early");
    EXPECT_EQ(view->Url(), "") << "nothing loads before the view exists";
    // Refused because Init has not stored a callback yet.
    EXPECT_FALSE(view->DeliverMessage("*EnterItem"));

    const std::string agent = "Mozilla/5.0 (test)";
    view->Init([&](const std::string& m) { messages.push_back(m); }, false, agent);
    view->LoadURL("https://example.com/news?UID=7&im=&randommagic=12");
    view->SetMargins(10, 20, 30, 40);
    view->SetVisibility(true);
    EXPECT_TRUE(view->IsInitialized());
    EXPECT_FALSE(view->Transparent());
    EXPECT_EQ(view->UserAgent(), agent);
    EXPECT_EQ(view->Url(), "https://example.com/news?UID=7&im=&randommagic=12");
    EXPECT_EQ(view->CurrentMargins(), (WebViewPane::Margins{10, 20, 30, 40}));
    EXPECT_TRUE(view->GetVisibility());

    EXPECT_TRUE(view->DeliverMessage("*EnterItem:42"));
    EXPECT_EQ(messages, std::vector<std::string>{"*EnterItem:42"});

    view->SetVisibility(false);
    EXPECT_FALSE(view->GetVisibility());
    EXPECT_EQ(view->Url(), "https://example.com/news?UID=7&im=&randommagic=12") << "hiding keeps the page";

    std::vector<std::string> calls;
    for (auto& c : Bridge().CallsTo(WebViewPane::kClassName)) {
        // Holds for the load before Init too, as the id never changes.
        EXPECT_EQ(c.objectId, view->Id());
        calls.push_back(c.Describe());
    }
    // Built as a string now, so the check after destruction need not touch view.
    const std::string self = std::string(WebViewPane::kClassName) + "#" + std::to_string(view->Id()) + ".";
    // The early load is listed although it changed nothing. The init text uses the x delimiter
    // because its own )" would end a plain raw string.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         self + R"(loadURL("https://example.com/early"))",
                         self + R"x(init(false, "Mozilla/5.0 (test)"))x",
                         self + R"(loadURL("https://example.com/news?UID=7&im=&randommagic=12"))",
                         self + "setMargins(10, 20, 30, 40)", self + "setVisibility(true)",
                         self + "setVisibility(false)"}));

    // The view is created by now, so its end is recorded; the step comes before the check so that
    // the destruction has been carried out.
    engine->Scenes().Destroy(holder);
    engine->Step();
    EXPECT_EQ(Bridge().Calls().back().Describe(), self + "destroy()");
}

TEST(WebViewPaneTest, EachViewHasItsOwnId) {
    platform::testing::TestEngine engine;
    auto* a = CreateObject("A")->AddComponent<WebViewPane>();
    auto* b = CreateObject("B")->AddComponent<WebViewPane>();
    // An empty callback is accepted and the view still counts as created, but DeliverMessage then
    // returns false.
    a->Init({}, true, "");
    b->Init({}, false, "");
    // Each view took its own id from the bridge when its Init was recorded.
    EXPECT_NE(a->Id(), b->Id());
    EXPECT_TRUE(a->Transparent());
    EXPECT_FALSE(a->DeliverMessage("x")) << "no callback, nothing delivered";
}

}  // namespace
}  // namespace platform
