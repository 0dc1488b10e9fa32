#include "game/device/ClipboardManager.h"

#include "platform/android/AndroidJavaObject.h"

void ClipboardManager::CopyToClipboard(const std::string& input) {
    std::optional<platform::AndroidJavaObject> activity = platform::CurrentActivity();
    if (!activity) return;
    if (auto plugin = platform::AndroidJavaObject::Make(platform::AndroidBridge::kClipboardClass))
        plugin->Call("copyTextToClipboard", *activity, input);
}
