#pragma once
// Copies a text to the device clipboard through the clipboard plugin; nothing happens while the
// application has no activity.
//
//   ClipboardManager::CopyToClipboard(ClientData::instance().LocalDataCache->publicID);
#include <string>

class ClipboardManager {
public:
    ClipboardManager() = delete;

    static void CopyToClipboard(const std::string& input);
};
