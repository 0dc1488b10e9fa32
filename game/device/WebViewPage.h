#pragma once
// What screens call to show a web page in the interface: opens an address in its frame with a close
// callback, and closes it again.
//
//   page->OpenWebview(ConfigStringData::GetInstance().GetConfig("announcementPageURL"), [] { ... });
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class SceneManager;
class SceneObject;
}  // namespace platform

class WebViewFrame;

class WebViewPage : public platform::Component {
public:
    using WCallback = std::function<void()>;

    platform::Handle<WebViewFrame> webView;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&WebViewPage::webView); }
    // The last close callback given; kept for the next close.
    WCallback close;

    // Adds the player's id and the device tag and shows the address; `cCB` runs when the page is closed
    // through CloseWebview. An empty address, or one that is no web address, is logged and shows nothing.
    void OpenWebview(const std::string& URL, WCallback cCB);
    // Hides the page, then runs the close callback.
    void CloseWebview();
    void SetMarins(bool isFullScreen);

    static void DeclareOperations(platform::OperationTable& ops);

    // A page under the UI root `root` at panel depth `depth`: a frame (hidden until an address is shown)
    // with a close button.
    static WebViewPage* Build(platform::SceneManager& scenes, platform::SceneObject* root, int depth);

protected:
};
