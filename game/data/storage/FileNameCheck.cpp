#include "game/data/storage/FileNameCheck.h"

#include <string>

#include "platform/core/Log.h"

bool IsPlainFileName(std::string_view name, std::string_view who) {
    // An absolute name starts with a separator, so the separator test refuses it too.
    const bool plain = !name.empty() && name.find('/') == std::string_view::npos &&
                       name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
    if (!plain) platform::Log::Warning(std::string(who) + " refused key \"" + std::string(name) + "\"");
    return plain;
}
