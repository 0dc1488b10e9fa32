// The stuff list's order: the stored sort kind and direction of each page, the comparisons and the sort
// panel's use of them.
#include <optional>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/storage/ClientFlag.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/WeaponData.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UISelector.h"
#include "game/screens/equipment/UISelectorSortPanel.h"
#include "game/services/Caption.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

using Page = UISelector::PageType;
using Kind = UISelector::SortType;
using DataType = ClientDataType;

namespace {

// Finds an owned piece by uuid with a linear search. The index serves twice: to reach the record
// and as the GetTime value. A collection that isn't there and a uuid that isn't found both give
// nothing, which Compare treats as a tie.
template <typename Record>
std::optional<int> PositionByUuid(const std::optional<std::vector<Record>>& list, const std::string& uuid) {
    if (!list) return std::nullopt;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].uuid == uuid) return static_cast<int>(i);
    return std::nullopt;
}

// Item stacks are looked up by id where the other collections use a uuid; the first stack with the
// id counts.
std::optional<int> ItemPosition(const ClientData& data, int id) {
    if (!data.item) return std::nullopt;
    for (size_t i = 0; i < data.item->size(); ++i)
        if ((*data.item)[i].id == id) return static_cast<int>(i);
    return std::nullopt;
}

// The value that the kind compares for the cell in the current data kind; nothing when a look-up fails
// or the kind orders nothing of that data kind.
std::optional<int64_t> ValueOf(Kind kind, const UIItem& cell) {
    const ClientData& data = ClientData::instance();
    // The comparisons are static and get no page, so the data kind comes from the shared
    // currentDataType, which Sort sets. Calling one without a Sort of the same list before it
    // would look the cell up in the wrong collection.
    switch (UISelector::currentDataType()) {
    case DataType::Item: {
        // Rarity comes from the item table and needs only the cell's id, so it is answered before
        // the search through the player's items. The other data kinds do the same with their
        // tables.
        if (kind == Kind::Rare) {
            const auto* row = ItemData::GetInstance().GetItemInfo(cell.ID);
            return row ? std::optional<int64_t>(row->rare) : std::nullopt;
        }
        std::optional<int> at = ItemPosition(data, cell.ID);
        if (!at) return std::nullopt;
        // No time is stored or read: the position in the player's collection stands for it.
        // Ascending, the stack at position 3 comes before the one at position 10.
        if (kind == Kind::GetTime) return *at;
        if (kind == Kind::Amount) return (*data.item)[static_cast<size_t>(*at)].amount;
        return std::nullopt;
    }
    case DataType::Weapon: {
        if (kind == Kind::Rare) {
            const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(cell.ID);
            return row ? std::optional<int64_t>(row->rare) : std::nullopt;
        }
        // Two weapons can share an id yet differ in enhancement or quality, so the owned record is
        // found by uid.
        std::optional<int> at = PositionByUuid(data.weapon, cell.GetUID());
        if (!at) return std::nullopt;
        const ClientData::Weapon& w = (*data.weapon)[static_cast<size_t>(*at)];
        switch (kind) {
        case Kind::GetTime: return *at;
        case Kind::AtkAlpha: return w.GetAtkAlpha();
        case Kind::AtkBeta: return w.GetAtkBeta();
        case Kind::AtkGamma: return w.GetAtkGamma();
        case Kind::SP: return w.GetSP();
        case Kind::Enhance: return w.enhancement;
        case Kind::Quality: return w.quality;
        // A kind that weapons don't have, such as HP, gives nothing, so the cells tie instead of
        // being ordered by a made-up value.
        default: return std::nullopt;
        }
    }
    case DataType::Armor: {
        if (kind == Kind::Rare) {
            const auto* row = ArmorData::GetInstance().GetArmorDataInfo(cell.ID);
            return row ? std::optional<int64_t>(row->rare) : std::nullopt;
        }
        std::optional<int> at = PositionByUuid(data.armor, cell.GetUID());
        if (!at) return std::nullopt;
        const ClientData::Armor& a = (*data.armor)[static_cast<size_t>(*at)];
        switch (kind) {
        case Kind::GetTime: return *at;
        case Kind::DefAlpha: return a.GetDefAlpha();
        case Kind::DefBeta: return a.GetDefBeta();
        case Kind::DefGamma: return a.GetDefGamma();
        case Kind::HP: return a.GetHP();
        case Kind::Def: return a.GetDef();
        case Kind::Enhance: return a.enhancement;
        case Kind::Quality: return a.quality;
        default: return std::nullopt;
        }
    }
    case DataType::Card: {
        if (kind == Kind::Rare) {
            const auto* row = CardData::GetInstance().GetCardDataInfo(cell.ID);
            return row ? std::optional<int64_t>(row->rare) : std::nullopt;
        }
        std::optional<int> at = PositionByUuid(data.card, cell.GetUID());
        if (!at) return std::nullopt;
        const ClientData::Card& c = (*data.card)[static_cast<size_t>(*at)];
        switch (kind) {
        case Kind::GetTime: return *at;
        case Kind::AtkAlpha: return c.GetAtkAlpha();
        case Kind::AtkBeta: return c.GetAtkBeta();
        case Kind::AtkGamma: return c.GetAtkGamma();
        case Kind::DefAlpha: return c.GetDefAlpha();
        case Kind::DefBeta: return c.GetDefBeta();
        case Kind::DefGamma: return c.GetDefGamma();
        // LV compares experience, not a level number, so it can separate cards that a plain level
        // would leave equal.
        case Kind::LV: return c.GetExperience();
        case Kind::Limit: return c.GetLimit();
        default: return std::nullopt;
        }
    }
    default: return std::nullopt;
    }
}

// Three-way result by comparison, not by subtraction, which could overflow for values far apart.
int Order(int64_t a, int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The shared body of all the SortBy functions. It settles the empty take-off cell first, then
// fetches one value per cell and orders the two in the direction of the list that owns the first
// cell. A result of 0 means equal or not comparable.
int Compare(Kind kind, platform::SceneObject& a, platform::SceneObject& b) {
    UIItem* x = a.GetComponent<UIItem>();
    UIItem* y = b.GetComponent<UIItem>();
    if (!x || !y) return 0;
    // The empty cell stays first either way; two of them are equal, so the answer stays consistent.
    const bool emptyX = x->UserContent == "-1";
    const bool emptyY = y->UserContent == "-1";
    if (emptyX && emptyY) return 0;
    if (emptyX) return -1;
    if (emptyY) return 1;
    std::optional<int64_t> vx, vy;
    if (kind == Kind::ID) {
        // A negative id names no stuff to compare, so such a pair ties.
        if (x->ID < 0 || y->ID < 0) return 0;
        vx = x->ID;
        vy = y->ID;
    } else {
        vx = ValueOf(kind, *x);
        vy = ValueOf(kind, *y);
        // One missing value is enough for a tie; no default stands in for it, as that would push
        // the cell to one end of the list.
        if (!vx || !vy) return 0;
    }
    // The direction is asked of the list for each pair, which stays cheap because AscendingSort
    // caches the flag. A cell whose owner is not a UISelector is ordered descending.
    auto* list = dynamic_cast<UISelector*>(x->BaseScrollView.Get());
    const bool ascending = list && list->AscendingSort();
    // Descending swaps the arguments. For 3 and 5, ascending gives Order(3, 5) = -1 and descending
    // Order(5, 3) = 1, so the 5 goes first.
    return ascending ? Order(*vx, *vy) : Order(*vy, *vx);
}

// Maps a stored kind to its function. A new SortType needs a case here, a SELECTOR_COMPARISON line
// and, unless it compares ids, a value in ValueOf. A number outside the enum gives null, which
// Sort avoids by checking the range first.
platform::UIComparison ComparisonOf(Kind kind) {
    switch (kind) {
    case Kind::GetTime: return UISelector::SortByGetTime;
    case Kind::Amount: return UISelector::SortByAmount;
    case Kind::AtkAlpha: return UISelector::SortByAtkAlpha;
    case Kind::AtkBeta: return UISelector::SortByAtkBeta;
    case Kind::AtkGamma: return UISelector::SortByAtkGamma;
    case Kind::DefAlpha: return UISelector::SortByDefAlpha;
    case Kind::DefBeta: return UISelector::SortByDefBeta;
    case Kind::DefGamma: return UISelector::SortByDefGamma;
    case Kind::SP: return UISelector::SortBySP;
    case Kind::HP: return UISelector::SortByHP;
    case Kind::Def: return UISelector::SortByDef;
    case Kind::LV: return UISelector::SortByLV;
    case Kind::Limit: return UISelector::SortByLimit;
    case Kind::Enhance: return UISelector::SortByEnhance;
    case Kind::Quality: return UISelector::SortByQuality;
    case Kind::Rare: return UISelector::SortByRare;
    case Kind::ID: return UISelector::SortByID;
    }
    return nullptr;
}

}  // namespace

// Each generated function fixes one kind, since a comparison receives just the two objects and has
// no other way to learn it.
#define SELECTOR_COMPARISON(KIND)                                                        \
    int UISelector::SortBy##KIND(platform::SceneObject& a, platform::SceneObject& b) { \
        return Compare(Kind::KIND, a, b);                                                \
    }
SELECTOR_COMPARISON(GetTime)
SELECTOR_COMPARISON(Amount)
SELECTOR_COMPARISON(AtkAlpha)
SELECTOR_COMPARISON(AtkBeta)
SELECTOR_COMPARISON(AtkGamma)
SELECTOR_COMPARISON(DefAlpha)
SELECTOR_COMPARISON(DefBeta)
SELECTOR_COMPARISON(DefGamma)
SELECTOR_COMPARISON(SP)
SELECTOR_COMPARISON(HP)
SELECTOR_COMPARISON(Def)
SELECTOR_COMPARISON(LV)
SELECTOR_COMPARISON(Limit)
SELECTOR_COMPARISON(Enhance)
SELECTOR_COMPARISON(Quality)
SELECTOR_COMPARISON(Rare)
SELECTOR_COMPARISON(ID)
#undef SELECTOR_COMPARISON

std::string UISelector::SortFlagStem() const {
    switch (selectType) {
    case Page::EquipCard: return "EquipCard";
    case Page::CardOverview: return "CardOverview";
    case Page::SelectCardMaterial: return "SelectCardMaterial";
    // The dismantle pages use the stem of their overview page, so entering or leaving that mode
    // keeps the chosen order.
    case Page::WeaponOverview:
    case Page::TearWeapon: return "WeaponOverview";
    case Page::EquipWeapon: return "EquipWeapon";
    case Page::SelectWeaponQualityUpTarget: return "SelectWeaponQualityUpTarget";
    // The two quality-up material pages share their choices.
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial: return "SelectWeaponQualityUpMaterial";
    case Page::ArmorOverview:
    case Page::TearArmor: return "ArmorOverview";
    case Page::EquipArmor: return "EquipArmor";
    case Page::SelectArmorQualityUpTarget: return "SelectArmorQualityUpTarget";
    case Page::ItemOverview: return "ItemOverview";
    // This page mixes data kinds, each with its own sensible sort kinds, so every sub-kind has
    // flags of its own. Any other sub-kind gives "", and nothing is read or stored for it.
    case Page::SelectTransformStuffsMaterial:
        if (selectSubType == 0) return "SelectTransformStuffsMaterialItem";
        if (selectSubType == 1) return "SelectTransformStuffsMaterialWeapon";
        if (selectSubType == 2) return "SelectTransformStuffsMaterialArmor";
        return "";
    default: return "";
    }
}

// Must agree with the collection the page's cells come from, because ValueOf searches the
// collection named here.
DataType UISelector::SortDataType() const {
    switch (selectType) {
    case Page::EquipCard:
    case Page::CardOverview:
    case Page::SelectCardMaterial: return DataType::Card;
    case Page::WeaponOverview:
    case Page::EquipWeapon:
    case Page::SelectWeaponQualityUpTarget:
    case Page::TearWeapon: return DataType::Weapon;
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial:
    case Page::ItemOverview: return DataType::Item;
    case Page::ArmorOverview:
    case Page::EquipArmor:
    case Page::SelectArmorQualityUpTarget:
    case Page::TearArmor: return DataType::Armor;
    // The sub-kind is cast unchecked; for a number without a case in ValueOf, every kind but ID
    // leaves the cells tied.
    case Page::SelectTransformStuffsMaterial: return static_cast<DataType>(selectSubType);
    default: return DataType::Unknown;
    }
}

// Page EquipArmor, for example, reads "EquipArmorSortType". The stored number is cast as it is, so
// callers have to check its range, as Sort does.
Kind UISelector::SelectSortType() const {
    const std::string stem = SortFlagStem();
    return stem.empty() ? Kind::GetTime : static_cast<Kind>(ClientFlag::Get(stem + "SortType"));
}

// Stores the kind and updates the label but doesn't reorder the cells; SelectSort follows it with
// UpdateList for that.
void UISelector::SetSelectSortType(Kind type) {
    const std::string stem = SortFlagStem();
    if (!stem.empty()) ClientFlag::Set(stem + "SortType", static_cast<int>(type));
    if (platform::TextLabel* label = sortLabel.Get()) label->SetText(Caption::GetSortTypeName(type));
}

bool UISelector::AscendingSort() {
    // -1 means not loaded. The flag is read once and kept, since a sort asks for the direction on
    // each comparison. A page without flags gets 0, and any value other than 1 counts as
    // descending.
    if (ascendingSort == -1) {
        const std::string stem = SortFlagStem();
        ascendingSort = stem.empty() ? 0 : ClientFlag::Get(stem + "AscendingSort");
    }
    return ascendingSort == 1;
}

void UISelector::SetAscendingSort(bool ascending) {
    const std::string stem = SortFlagStem();
    // The flag has to be written before Sort is called, as Sort drops the cached direction and the
    // comparisons then read it back from here.
    if (!stem.empty()) ClientFlag::Set(stem + "AscendingSort", ascending ? 1 : 0);
    if (platform::TextLabel* label = sortOrderLabel.Get())
        label->SetText(Caption::Get(ascending ? "AscendingSort" : "DescendingSort"));
    Sort();
}

void UISelector::Sort() {
    // Forgets the cached direction, which may belong to another page or sub-kind or predate a
    // change of the flag.
    ascendingSort = -1;
    BaseScrollView::Sort();
    // Set on each sort because all lists share this one value; another list may have left its own
    // data kind there.
    currentDataType() = SortDataType();
    const int kind = static_cast<int>(SelectSortType());
    // A stored number outside 0 to 16 names no comparison, so the function ends here and the
    // grid's comparison is left alone.
    if (kind < 0 || kind > static_cast<int>(Kind::ID)) return;
    SetSort(ComparisonOf(static_cast<Kind>(kind)));
    Refresh(1);
}

void UISelector::OpenSortPanel() {
    // The panel is cloned under the list on first use and found through its handle afterwards. If
    // the template can't be loaded or carries no panel component, the handle stays empty and
    // nothing opens.
    if (!sortPanel) {
        FileManager::TemplatePtr made = FileManager::LoadUI("UISelectorSortPanel");
        if (made) {
            platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(Object(), *made);
            if (auto* panel = copy->GetComponent<UISelectorSortPanel>())
                sortPanel = panel->HandleOf<UISelectorSortPanel>();
        }
    }
    // Passing the list's own page keeps the panel's page and SortDataType in step.
    if (UISelectorSortPanel* panel = sortPanel.Get()) panel->Open(this, selectType);
}

// Does nothing before the first OpenSortPanel, when the handle is still empty.
void UISelector::CloseSortPanel() {
    if (UISelectorSortPanel* panel = sortPanel.Get()) panel->Close();
}

// The new kind is stored before UpdateList, so that the refilled list is sorted by it and not by
// the old one.
void UISelector::SelectSort(Kind type) {
    CloseSortPanel();
    Close();
    SetSelectSortType(type);
    UpdateList();
}

// Flips the direction and sorts the cells already there; unlike a change of kind, it doesn't
// refill the list.
void UISelector::ChangeSortOrder() {
    SetAscendingSort(!AscendingSort());
}

// Kept in the member alone, with no flag written, unlike the sort kind and direction. The value is
// set first because it affects which cells the rebuild makes.
void UISelector::ChangeShowEquipping(bool show) {
    ShowEquipping = show;
    UpdateList();
}
