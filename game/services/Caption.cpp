/*
 * Looks captions up in the loaded language and fills their numbered placeholders in a single pass
 * over the text.
 */
#include "game/services/Caption.h"

#include "game/services/LanguageLoader.h"

std::string Caption::Get(const std::string& input) {
    return LanguageLoader::GetInstance().GetCaption(input);
}

std::string Caption::Get(const std::string& input, const std::vector<std::string>& paramList) {
    return FillPlaceholders(Get(input), paramList);
}

std::string Caption::GetEmptyCaption(const std::string& captionID) {
    return LanguageLoader::GetInstance().GetEmptyCaption(captionID);
}

// With {"3", "5"}, "{0} of {1}" gives "3 of 5" and "{2}" vanishes. Anything else, such as "{12}"
// or a trailing "{1", fails the three-character test and is copied one character at a time.
std::string Caption::FillPlaceholders(std::string_view text, const std::vector<std::string>& paramList) {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Exactly one ASCII digit between the braces.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' &&
            text[i + 2] == '}') {
            const size_t index = static_cast<size_t>(text[i + 1] - '0');
            if (index < paramList.size()) result += paramList[index];
            i += 3;
            continue;
        }
        result.push_back(text[i]);
        ++i;
    }
    return result;
}
