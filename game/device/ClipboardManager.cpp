/*
 * Hands a text to the clipboard plugin together with the current Android activity, and returns
 * silently when either the activity or the plugin object is unavailable.
 */
#include "game/device/ClipboardManager.h"

#include "platform/android/JavaObjectProxy.h"

void ClipboardManager::CopyToClipboard(const std::string& input) {
    std::optional<platform::JavaObjectProxy> activity = platform::CurrentActivity();
    if (!activity) return;
    if (auto plugin = platform::JavaObjectProxy::Make(platform::AndroidBridge::kClipboardClass))
        plugin->Call("copyTextToClipboard", *activity, input);
}
