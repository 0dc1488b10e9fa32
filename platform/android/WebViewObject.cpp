/*
 * Models a web view as recorded bridge calls plus the state they would leave behind. Init opens
 * the view to changes and WhenDestroyed closes it for good; outside that span calls are still
 * recorded but alter nothing except the id.
 */
#include "platform/android/WebViewObject.h"

#include "platform/core/Log.h"

namespace platform {

void WebViewObject::Record(const std::string& method, std::vector<BridgeValue> args) {
    AndroidBridge& bridge = Bridge();
    // Zero means no id yet. The first recorded call takes one, even before Init, and later calls
    // reuse it.
    if (id_ == 0) id_ = bridge.NewObjectId();
    bridge.Record({BridgeCall::Kind::Call, kClassName, id_, method, std::move(args)});
}

void WebViewObject::Init(MessageCallback callback, bool transparent, const std::string& userAgent) {
    Record("init", {transparent, userAgent});
    // A repeated Init keeps the first callback and settings.
    if (initialized_ || destroyed_) return;
    initialized_ = true;
    callback_ = std::move(callback);
    transparent_ = transparent;
    userAgent_ = userAgent;
}

void WebViewObject::LoadURL(const std::string& url) {
    Record("loadURL", {url});
    if (!initialized_ || destroyed_) {
        Log::Warning("The web view loads nothing before it is created: " + url);
        return;
    }
    url_ = url;
    loaded_.push_back(url);
}

void WebViewObject::SetMargins(int left, int top, int right, int bottom) {
    Record("setMargins", {left, top, right, bottom});
    if (!initialized_ || destroyed_) return;
    margins_ = {left, top, right, bottom};
}

void WebViewObject::SetVisibility(bool visible) {
    Record("setVisibility", {visible});
    if (!initialized_ || destroyed_) return;
    visible_ = visible;
}

bool WebViewObject::DeliverMessage(const std::string& message) {
    if (!initialized_ || destroyed_ || !callback_) return false;
    callback_(message);
    return true;
}

void WebViewObject::WhenDestroyed() {
    // A view that was never created records no destroy.
    if (initialized_) Record("destroy", {});
    destroyed_ = true;
    visible_ = false;
    // Frees whatever the callback captured.
    callback_ = nullptr;
}

}  // namespace platform
