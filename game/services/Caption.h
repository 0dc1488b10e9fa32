#pragma once
// Every text the player sees, by caption key: Caption::Get("gold"), or with numbered placeholders
// Caption::Get("stageProgress", {"3", "5"}) for a text like "{0} of {1}". A missing key comes back as
// the key in double quotes.
#include <string>
#include <string_view>
#include <vector>

class Caption {
public:
    Caption() = delete;

    static std::string Get(const std::string& input);
    // Each {d} (one digit in braces) becomes paramList[d], or "" past the end of the list.
    static std::string Get(const std::string& input, const std::vector<std::string>& paramList);
    static std::string GetEmptyCaption(const std::string& captionID);

    // The placeholder pass of Get(input, paramList) on a given text: left to right, once, replacements
    // not scanned again.
    static std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& paramList);
};
