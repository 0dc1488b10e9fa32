#pragma once
// The stuff list's sort keys. Their names are part of caption keys ("Sort" + name) and of the client
// flags that remember a page's order, so they stay exactly as written.
//
//   Caption::GetSortTypeName(static_cast<int>(UISelector::SortType::Rare));  // caption "SortRare"
#include <optional>
#include <string_view>

class UISelector {
public:
    enum class SortType : int {
        GetTime = 0,
        Amount = 1,
        AtkAlpha = 2,
        AtkBeta = 3,
        AtkGamma = 4,
        DefAlpha = 5,
        DefBeta = 6,
        DefGamma = 7,
        SP = 8,
        HP = 9,
        Def = 10,
        LV = 11,
        Limit = 12,
        Enhance = 13,
        Quality = 14,
        Rare = 15,
        ID = 16,
    };

    // The value's name; nothing for a number that names no value.
    static std::optional<std::string_view> SortTypeName(int value);
};
