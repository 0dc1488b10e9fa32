/*
 * Records each request to the page view on the bridge first, then applies it only between Init and
 * destruction. Page messages travel the other way, from DeliverMessage to the callback stored by
 * Init, and leave no record.
 */
#include "platform/android/WebViewPane.h"

#include "platform/core/Log.h"

namespace platform {

void WebViewPane::Record(const std::string& method, std::vector<BridgeValue> args) {
    AndroidBridge& bridge = Bridge();
    // Assigned on first use, so a call made before Init shares its id with those after it.
    if (id_ == 0) id_ = bridge.NewObjectId();
    bridge.Record({BridgeCall::Kind::Call, kClassName, id_, method, std::move(args)});
}

void WebViewPane::Init(MessageCallback callback, bool transparent, const std::string& userAgent) {
    Record("init", {transparent, userAgent});
    if (initialized_ || destroyed_) return;
    initialized_ = true;
    callback_ = std::move(callback);
    transparent_ = transparent;
    userAgent_ = userAgent;
}

void WebViewPane::LoadURL(const std::string& url) {
    Record("loadURL", {url});
    if (!initialized_ || destroyed_) {
        Log::Warning("The web view loads nothing before it is created: " + url);
        return;
    }
    // Holds the latest address, while loaded_ keeps the whole history, repeats included.
    url_ = url;
    loaded_.push_back(url);
}

void WebViewPane::SetMargins(int left, int top, int right, int bottom) {
    Record("setMargins", {left, top, right, bottom});
    if (!initialized_ || destroyed_) return;
    margins_ = {left, top, right, bottom};
}

void WebViewPane::SetVisibility(bool visible) {
    Record("setVisibility", {visible});
    if (!initialized_ || destroyed_) return;
    visible_ = visible;
}

bool WebViewPane::DeliverMessage(const std::string& message) {
    if (!initialized_ || destroyed_ || !callback_) return false;
    callback_(message);
    return true;
}

void WebViewPane::WhenDestroyed() {
    // Recorded before the state is closed, and only if Init ever took effect.
    if (initialized_) Record("destroy", {});
    destroyed_ = true;
    visible_ = false;
    // Releases the callback's captures along with the view.
    callback_ = nullptr;
}

}  // namespace platform
