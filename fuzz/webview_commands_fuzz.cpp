// What a web page can send the client: page messages delivered through the platform web view to the
// frame's keyword table, and the page commands with their data. [which][text].
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/data/player/ClientData.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/services/BuiltInResources.h"
#include "platform/testing/UITestScreen.h"

namespace {

using namespace platform;

struct Page {
    testing::UITestScreen screen;
    WebViewFrame* frame = nullptr;
    Page() {
        RegisterBuiltInResources(fuzz::SharedEngine());
        ClientData::instance().UID = "U42";
        ClientData::instance().LocalDataCache.emplace().deviceID = "abcdefghijkl";
        SceneObject* pageObject = Scenes().CreateObject("WebViewPage", screen.root);
        auto* page = pageObject->AddComponent<WebViewPage>();
        UISprite* rect = testing::UITestScreen::Sprite(pageObject, "Frame", 0, {400, 300}, {100, 50});
        frame = rect->Object().AddComponent<WebViewFrame>();
        frame->frame = rect->HandleOf<UIWidget>();
        frame->targetCamera = screen.root->GetComponentInChildren<UICamera>()->HandleOf<UICamera>();
        page->webView = frame->HandleOf<WebViewFrame>();
        fuzz::SharedEngine().Step();
        frame->ShowURL("https://news.example/today");
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Page page;
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    const std::string text(in.Rest());
    WebViewFrame& frame = *page.frame;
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
    frame.ShowURL("https://news.example/today");
    fuzz::SharedEngine().Step();
    return 0;
}
