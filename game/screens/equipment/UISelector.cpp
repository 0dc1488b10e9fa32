#include "game/screens/equipment/UISelector.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 17> kSortTypeNames = {
    "GetTime", "Amount", "AtkAlpha", "AtkBeta", "AtkGamma", "DefAlpha", "DefBeta", "DefGamma", "SP",
    "HP",      "Def",    "LV",       "Limit",   "Enhance",  "Quality",  "Rare",    "ID",
};
static_assert(kSortTypeNames.size() == static_cast<size_t>(UISelector::SortType::ID) + 1);

}  // namespace

std::optional<std::string_view> UISelector::SortTypeName(int value) {
    if (value < 0 || value >= static_cast<int>(kSortTypeNames.size())) return std::nullopt;
    return kSortTypeNames[static_cast<size_t>(value)];
}
