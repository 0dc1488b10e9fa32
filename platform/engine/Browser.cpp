/*
 * Filters addresses before they are recorded as opened in the engine's browser. The free OpenURL
 * finds the current engine and passes the address to its Browser, which records it unchanged if
 * IsWebAddress accepts it; a refusal logs a warning and returns false.
 */
#include "platform/engine/Browser.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // Has to come first, as std::equal reads as many characters of the text as the prefix has.
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        // tolower is undefined for negative values, which a plain char may hold, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsWebAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    // A host is needed, and nothing that a shell or intent parser could read as a second argument.
    if (rest.empty() || rest.front() == '/') return false;
    // Compared as unsigned, so bytes of 0x80 and above, as in UTF-8 text, are not mistaken for
    // control characters.
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == ' ';
    });
}
}  // namespace

bool Browser::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Not opening \"" + std::string(url) +
                     "\" in the browser: only http and https addresses are opened");
        return false;
    }
    opened_.emplace_back(url);
    Log::Info("Opening in the browser: " + std::string(url));
    return true;
}

bool OpenURL(std::string_view url) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Warning("Not opening \"" + std::string(url) + "\": no engine is running");
        return false;
    }
    return engine->Single<Browser>().OpenURL(url);
}

}  // namespace platform
