#include "game/server/ReplyLog.h"

#include <algorithm>
#include <array>

#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace {

constexpr std::array<std::string_view, 7> kSecretKeys = {"seqID",  "transferID", "sessionID", "sessionKey",
                                                         "PushID", "pushID",     "deviceID"};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t SkipSpace(std::string_view text, size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// `open` is at a double quote: the index of the closing quote, or the end of a cut-off text.
size_t StringEnd(std::string_view text, size_t open) {
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '"') return i;
    }
    return text.size();
}

// The bytes and UTF-16 units of the character at `at`, counted as platform::Utf16Length counts them.
void CharacterAt(std::string_view text, size_t at, size_t& bytes, size_t& units) {
    const platform::Utf8Step step = platform::Utf8At(text, at);
    bytes = step.valid ? step.length : 1;
    units = step.valid && step.codePoint >= 0x10000 ? 2 : 1;
}

// One '*' per UTF-16 unit of the text.
std::string Stars(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t bytes = 1, units = 1;
        CharacterAt(text, i, bytes, units);
        out.append(units, '*');
        i += bytes;
    }
    return out;
}

// The end of a bare value (number, true, false) starting at `at`.
size_t BareEnd(std::string_view text, size_t at) {
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && !IsSpace(text[at]))
        ++at;
    return at;
}

}  // namespace

bool ReplyLog::IsSecretKey(std::string_view key) {
    for (std::string_view secret : kSecretKeys)
        if (key == secret) return true;
    return false;
}

std::string ReplyLog::Masked(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    size_t copied = 0;
    size_t i = 0;
    while (i < json.size()) {
        if (json[i] != '"') {
            ++i;
            continue;
        }
        const size_t close = StringEnd(json, i);
        const std::string_view name = json.substr(i + 1, close - i - 1);
        i = close < json.size() ? close + 1 : close;
        const size_t colon = SkipSpace(json, i);
        if (colon >= json.size() || json[colon] != ':' || !IsSecretKey(name)) continue;

        // A secret key: mask its value when it is text or a bare scalar (null, objects and arrays stay).
        const size_t value = SkipSpace(json, colon + 1);
        size_t from = 0, to = 0, next = 0;
        if (value < json.size() && json[value] == '"') {
            from = value + 1;
            to = StringEnd(json, value);
            next = to < json.size() ? to + 1 : to;
        } else if (value < json.size() && json[value] != '{' && json[value] != '[' &&
                   json.substr(value, 4) != "null") {
            from = value;
            to = next = BareEnd(json, value);
        } else {
            continue;
        }
        out.append(json.substr(copied, from - copied));
        out.append(Stars(json.substr(from, to - from)));
        copied = to;
        i = next;
    }
    out.append(json.substr(copied));
    return out;
}

std::string ReplyLog::ForLog(std::string_view json) {
    std::string masked = Masked(json);
    if (platform::Utf16Length(masked) < kCutLength) return masked;
    size_t units = 0;
    size_t at = 0;
    while (at < masked.size()) {
        size_t bytes = 1, count = 1;
        CharacterAt(masked, at, bytes, count);
        if (units + count > kCutLength) break;
        units += count;
        at += bytes;
    }
    masked.resize(std::min(at, masked.size()));
    return masked + "...";
}

void ReplyLog::Warning(std::string_view json) {
    platform::Log::Warning(ForLog(json));
}
