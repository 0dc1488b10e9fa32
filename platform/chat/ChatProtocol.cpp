/*
 * Checks the texts and JSON members of chat messages before they are used. Each public function
 * answers false with a phrase for the debug text in why, and leaves why unchanged on success. The
 * readers look only at kind and count, so their callers must still check the content.
 */
#include "platform/chat/ChatProtocol.h"

#include "platform/core/Text.h"

namespace platform::chat {

namespace {
bool HasControl(std::string_view text, bool allowBreaks) {
    // Bytes are read as unsigned because those of multi-byte UTF-8 characters, 0x80 and up, could
    // be negative as plain char and then pass for control characters below 0x20.
    for (unsigned char c : text) {
        if (c == 0x7f) return true;
        if (c >= 0x20) continue;
        if (allowBreaks && (c == '\n' || c == '\t' || c == '\r')) continue;
        return true;
    }
    return false;
}
}  // namespace

bool CheckText(std::string_view text, size_t maxBytes, const char* what, std::string& why) {
    if (text.empty()) {
        why = std::string(what) + " is empty";
        return false;
    }
    if (text.size() > maxBytes) {
        why = std::string(what) + " is longer than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (!IsValidUtf8(text) || HasControl(text, false)) {
        why = std::string(what) + " is not plain UTF-8 text";
        return false;
    }
    return true;
}

bool CheckChannelName(std::string_view name, std::string& why) {
    if (!CheckText(name, kMaxChannelNameBytes, "the channel name", why)) return false;
    // Without this a public name such as ann:bob could equal a private channel's name.
    if (name.find(':') != std::string_view::npos) {
        why = "the channel name holds \":\"";
        return false;
    }
    return true;
}

bool CheckMessage(std::string_view message, size_t maxBytes, std::string& why) {
    if (message.size() > maxBytes) {
        why = "the message is longer than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (!IsValidUtf8(message) || HasControl(message, true)) {
        why = "the message is not plain UTF-8 text";
        return false;
    }
    return true;
}

// On failure out keeps its old value, so a caller may ignore the result for an optional member.
bool ReadText(const Json& m, const char* key, std::string& out, std::string& why) {
    auto it = m.find(key);
    if (it == m.end() || !it->is_string()) {
        why = std::string("\"") + key + "\" is missing or not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadTextList(const Json& m, const char* key, size_t maxItems, std::vector<std::string>& out,
                  std::string& why) {
    auto it = m.find(key);
    if (it == m.end() || !it->is_array()) {
        why = std::string("\"") + key + "\" is missing or not a list";
        return false;
    }
    if (it->size() > maxItems) {
        why = std::string("\"") + key + "\" holds more than " + std::to_string(maxItems) + " items";
        return false;
    }
    // Reached only once the kind and count are accepted. A later item of the wrong kind leaves the
    // earlier ones in out, so out is usable only on true.
    out.clear();
    for (const Json& item : *it) {
        if (!item.is_string()) {
            why = std::string("\"") + key + "\" holds an item that is not a text";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

}  // namespace platform::chat
