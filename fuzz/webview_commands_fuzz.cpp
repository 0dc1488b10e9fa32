// What a web page can send the client: page messages delivered through the platform web view to the
// frame's keyword table, and the page commands with their data. [which][text].
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/data/player/ClientData.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/services/BuiltInResources.h"
#include "platform/testing/UITestScreen.h"

namespace {

using namespace platform;

// An engine of its own: the platform layers keep a record of every call and sound, so a page lives for
// a few thousand inputs only.
struct Page {
    testing::TestEngine engine{[] {
        EngineOptions options;
        options.logToStderr = false;
        return options;
    }()};
    testing::UITestScreen screen;
    WebViewFrame* frame = nullptr;
    Page() {
        RegisterBuiltInResources(*engine);
        ClientData::instance().UID = "U42";
        ClientData::instance().LocalDataCache.emplace().deviceID = "abcdefghijkl";
        SceneObject* pageObject = Scenes().CreateObject("WebViewPage", screen.root);
        auto* page = pageObject->AddComponent<WebViewPage>();
        AtlasImage* rect = testing::UITestScreen::Sprite(pageObject, "Frame", 0, {400, 300}, {100, 50});
        frame = rect->Object().AddComponent<WebViewFrame>();
        frame->frame = rect->HandleOf<WidgetBase>();
        frame->targetCamera = screen.root->GetComponentInChildren<WidgetCamera>()->HandleOf<WidgetCamera>();
        page->webView = frame->HandleOf<WebViewFrame>();
        engine->Step();
        frame->ShowURL("https://news.example/today");
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<Page> page;
    static int uses = 0;
    if (!page || ++uses % 4096 == 0) {
        page.reset();
        page = std::make_unique<Page>();
    }
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    const std::string text(in.Rest());
    WebViewFrame& frame = *page->frame;
    switch (which % 6) {
        case 0:
            if (frame.webViewObject) frame.webViewObject->DeliverMessage(text);
            break;
        case 1:
            frame.StartQuest(text);
            break;
        case 2:
            frame.BackToHomePage(text);
            break;
        case 3:
            frame.UpdateUserData(text);
            break;
        case 4:
            frame.StartBGM(text);
            break;
        default:
            frame.cmd(text);
    }
    // A command may hide the page: show it again for the next input.
    if (frame.webViewObject && !frame.webViewObject->GetVisibility()) frame.ShowURL("https://news.example/today");
    page->engine->Step();
    return 0;
}
