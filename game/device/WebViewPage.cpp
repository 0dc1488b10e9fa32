/*
 * Shows a web page in a framed panel of the interface and reports back when it is closed. Build
 * puts the panel, frame and close button together and stores the frame's handle, which the other
 * methods resolve on use, so a frame that is gone is passed over. OpenWebview extends the address
 * and keeps the callback; the button reaches CloseWebview by its operation name.
 */
#include "game/device/WebViewPage.h"

#include <utility>

#include "game/data/player/ClientData.h"
#include "game/device/WebViewFrame.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/AtlasImage.h"

void WebViewPage::OpenWebview(const std::string& URL, WCallback cCB) {
    if (URL.empty()) {
        platform::Log::Warning("URL is empty, open webview failed.");
        return;
    }
    if (!WebViewFrame::IsWebAddress(URL)) {
        platform::Log::Warning("Not opening \"" + WebViewFrame::WithoutQuery(URL) +
                               "\" in the web view: only http and https addresses are opened");
        return;
    }
    std::string address = URL + WebViewFrame::UIDSeparator(URL) + ClientData::instance().UID;
    address += "&im=" + WebViewFrame::DeviceTag();
    if (WebViewFrame* frame = webView.Get())
        frame->ShowURL(address);
    else
        platform::Log::Warning("The web view page has no frame to show in");
    // Set even when no frame was there to show the address. A refused address returned earlier, so
    // the callback of the page before it stays in place.
    close = std::move(cCB);
}

void WebViewPage::CloseWebview() {
    if (WebViewFrame* frame = webView.Get()) frame->SetVisibility(false, true);
    // A copy: the callback may open another page and replace `close`.
    if (WCallback callback = close) callback();
}

void WebViewPage::SetMarins(bool isFullScreen) {
    if (WebViewFrame* frame = webView.Get()) frame->SetMarins(isFullScreen);
}

void WebViewPage::DeclareOperations(platform::OperationTable& ops) {
    // The name must match the one Build gives the close button, as the button finds the method by
    // this text.
    ops.Add("CloseWebview", &WebViewPage::CloseWebview);
}

WebViewPage* WebViewPage::Build(platform::SceneManager& scenes, platform::SceneObject* root, int depth) {
    using W = StartupWidgets;
    platform::SceneObject* pageObject = scenes.CreateObject("WebViewPage", root);
    pageObject->AddComponent<platform::WidgetPanel>()->SetDepth(depth);
    auto* page = pageObject->AddComponent<WebViewPage>();
    platform::AtlasImage* rect = W::Sprite(scenes, pageObject, "WebViewFrame", 0, {1100, 560}, {0, -20});
    auto* frame = rect->Object().AddComponent<WebViewFrame>();
    frame->frame = rect->HandleOf<platform::WidgetBase>();
    // Without a camera under the root, targetCamera keeps its default.
    if (auto* camera = root->GetComponentInChildren<platform::WidgetCamera>())
        frame->targetCamera = camera->HandleOf<platform::WidgetCamera>();
    W::Button(scenes, &rect->Object(), "CloseButton", "關閉", 1, {0, 310}, {160, 56}, page, "CloseWebview");
    page->webView = frame->HandleOf<WebViewFrame>();
    rect->Object().SetActive(false);
    return page;
}
