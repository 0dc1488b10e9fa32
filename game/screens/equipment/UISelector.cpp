/*
 * Fills a scrolling list with the player's cards, weapons, armour or items, choosing and filtering
 * them by page kind and subtype. Open stores the choices and calls UpdateList, whose Init sets the
 * controls, walks the player cache, fills cells from the front and sorts them. Cells are reused by
 * position between fills, and those left over are switched off. The setters for type and subtype
 * change only the state and the category caption, so a new choice reaches the cells through
 * UpdateList.
 */
#include "game/screens/equipment/UISelector.h"

#include <algorithm>
#include <array>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/WeaponData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/CardEnhance.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UISelectorCategoryPanel.h"
#include "game/screens/equipment/UISelectorSortPanel.h"
#include "game/services/Caption.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ToggleSwitch.h"

using Page = UISelector::PageType;

namespace {

// Indexed by the numeric value of SortType, so the entries must stand in the order of that enum:
// value 0 gives "GetTime" and value 16 gives "ID".
constexpr std::array<std::string_view, 17> kSortTypeNames = {
    "GetTime", "Amount", "AtkAlpha", "AtkBeta", "AtkGamma", "DefAlpha", "DefBeta", "DefGamma", "SP",
    "HP",      "Def",    "LV",       "Limit",   "Enhance",  "Quality",  "Rare",    "ID",
};
// Ties the table's length to ID as the last enum value. It compares lengths only; the order of the
// names has to be kept by hand.
static_assert(kSortTypeNames.size() == static_cast<size_t>(UISelector::SortType::ID) + 1);

// Groups pages by the kind of caption their subtype needs, so that SetSelectSubType need not know
// each page.
enum class Family { None, Card, Weapon, Armor, Item, Transform };

Family FamilyOf(Page page) {
    switch (page) {
    case Page::EquipCard:
    case Page::CardOverview:
    case Page::SelectCardMaterial: return Family::Card;
    case Page::WeaponOverview:
    case Page::EquipWeapon:
    case Page::SelectWeaponQualityUpTarget:
    case Page::TearWeapon: return Family::Weapon;
    case Page::ArmorOverview:
    case Page::EquipArmor:
    case Page::SelectArmorQualityUpTarget:
    case Page::TearArmor: return Family::Armor;
    // The material pages for weapons and armour belong to Item, because what they list are items
    // and their subtype is an item type.
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial:
    case Page::ItemOverview: return Family::Item;
    case Page::SelectTransformStuffsMaterial: return Family::Transform;
    default: return Family::None;
    }
}

// Gives the loadout in use, or null when there is none. An index out of range falls back to the
// first: with three loadouts and index 5, loadout 0 is used. The pointer leads into the player
// cache, so it is meant for use within one fill and not for keeping.
const ClientData::SuitSet* WornSuitSet(const ClientData& data) {
    if (!data.suitSet || data.suitSet->empty()) return nullptr;
    int index = data.wearingSuitSet;
    if (index < 0 || index >= static_cast<int>(data.suitSet->size())) index = 0;
    return &(*data.suitSet)[static_cast<size_t>(index)];
}

// A list that is absent counts as holding nothing.
bool Holds(const std::optional<std::vector<std::string>>& list, const std::string& uuid) {
    return list && std::find(list->begin(), list->end(), uuid) != list->end();
}

void SetShown(const platform::Handle<platform::SceneObject>& part, bool on) {
    if (platform::SceneObject* o = part.Get()) o->SetActive(on);
}

// How a page treats its controls: shown, hidden, or left as the fill's first step left it.
enum class Control { Kept, Shown, Hidden };

// Defaults to Kept throughout, so a page without a rule of its own changes no control.
struct PageControls {
    Control toggle = Control::Kept;
    Control category = Control::Kept;
    Control tear = Control::Kept;
    Control tearButtons = Control::Kept;
};

// Kept means different things per control, because Init first shows the category and hides both
// tear parts but does not touch the toggle. A weapon overview thus ends with toggle, category and
// TearStuffObject visible and the tear buttons hidden; a kept toggle stays as the previous page
// left it.
PageControls ControlsOf(Page page, int subType) {
    using C = Control;
    switch (page) {
    case Page::EquipCard:
    case Page::CardOverview:
    case Page::SelectCardMaterial: return {C::Shown, C::Hidden, C::Kept, C::Kept};
    case Page::WeaponOverview:
    case Page::ArmorOverview: return {C::Shown, C::Kept, C::Shown, C::Kept};
    case Page::EquipWeapon:
    case Page::SelectWeaponQualityUpTarget:
    case Page::EquipArmor:
    case Page::SelectArmorQualityUpTarget: return {C::Shown, C::Kept, C::Kept, C::Kept};
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial:
    case Page::ItemOverview: return {C::Hidden, C::Hidden, C::Kept, C::Kept};
    case Page::SelectTransformStuffsMaterial:
        // Here the subtype selects the data kind. Weapons (1) and armour (2) can be worn, so they
        // get the toggle; items (0) cannot, so it is hidden.
        return {subType == 1 || subType == 2 ? C::Shown : subType == 0 ? C::Hidden : C::Kept, C::Hidden, C::Kept,
                C::Kept};
    case Page::TearWeapon:
    case Page::TearArmor: return {C::Shown, C::Kept, C::Hidden, C::Shown};
    default: return {};
    }
}

void Apply(Control control, platform::SceneObject* part) {
    if (!part || control == Control::Kept) return;
    part->SetActive(control == Control::Shown);
}

// Pages whose first cell stands for "nothing". EquipWeapon is not among them, so the weapon page
// offers no take-off cell while the card and armour pages do.
bool HasEmptyCell(Page page) {
    return page == Page::EquipCard || page == Page::EquipArmor || page == Page::SelectWeaponQualityUpMaterial ||
           page == Page::SelectArmorQualityUpMaterial || page == Page::SelectTransformStuffsMaterial;
}

// Held once per engine, so the selectors running in one engine share this value.
struct SelectorState {
    ClientDataType currentDataType = ClientDataType::Unknown;
};

}  // namespace

// Values outside 0 to 16 give nullopt, so -1 or 17 never reaches the table. The view returned
// points at a string literal and stays valid.
std::optional<std::string_view> UISelector::SortTypeName(int value) {
    if (value < 0 || value >= static_cast<int>(kSortTypeNames.size())) return std::nullopt;
    return kSortTypeNames[static_cast<size_t>(value)];
}

// Returns a reference: callers can assign through it, and the change is seen by every selector of
// this engine.
ClientDataType& UISelector::currentDataType() {
    return platform::Engine::Require().Single<SelectorState>().currentDataType;
}

// The settings must be complete before UpdateList, because Init reads them while choosing stuff.
// Sort type and direction are passed back through their own setters, so opening keeps the current
// choice, while ShowEquipping starts again at true and the toggle is set to match.
void UISelector::Open(PageType type, int subType, int index, ButtonClickCallback callback) {
    Object().SetActive(true);
    buttonClickCallback = std::move(callback);
    SetSelectType(type);
    SetSelectSubType(subType);
    SelectIndex = index;
    SetSelectSortType(SelectSortType());
    SetAscendingSort(AscendingSort());
    ShowEquipping = true;
    if (platform::ToggleSwitch* toggle = equippingToggle.Get()) toggle->Set(true, false);
    UpdateList();
    Refresh(1);
}

void UISelector::UpdateList() {
    Object().SetActive(true);
    Init();
    // Runs after Init, because the fill has just set the cells up anew and the tear selection has
    // to be carried over to them.
    if (selectType == Page::TearWeapon || selectType == Page::TearArmor) KeepTearSelection();
}

void UISelector::Close() {
    Object().SetActive(false);
}

// Replaces the callback on the existing cells as well, so a change takes effect without a new
// fill. Entries whose object is gone or is no UIItem fail the cast and are skipped.
void UISelector::SetButtonClickCallback(ButtonClickCallback callback) {
    buttonClickCallback = std::move(callback);
    for (const auto& entry : Objects)
        if (auto* cell = dynamic_cast<UIItem*>(entry.Get())) cell->clickCallback = buttonClickCallback;
}

void UISelector::SetSelectType(PageType type) {
    selectType = type;
    // The caption depends on type and subtype together: subtype 1 is looked up as a card type on a
    // card page and as a weapon type on a weapon page. Applying the subtype again brings the
    // caption in line with the new type.
    SetSelectSubType(selectSubType);
}

void UISelector::SetSelectSubType(int subType) {
    selectSubType = subType;
    platform::TextLabel* label = categoryLabel.Get();
    if (!label) return;
    // Cleared first, so a page without a caption, or a transform subtype other than 0, 1 or 2,
    // shows a blank instead of the previous text. The subtype itself has been stored by now, even
    // when there is no label.
    label->SetText("");
    switch (FamilyOf(selectType)) {
    case Family::Card: label->SetText(Caption::GetCardType(subType)); break;
    case Family::Item: label->SetText(Caption::GetItemType(subType)); break;
    case Family::Armor: label->SetText(Caption::GetArmorType(subType)); break;
    case Family::Weapon: label->SetText(Caption::GetWeaponType(subType)); break;
    case Family::Transform:
        if (subType == 0) label->SetText(Caption::Get("Item"));
        else if (subType == 1) label->SetText(Caption::Get("Weapon"));
        else if (subType == 2) label->SetText(Caption::Get("Armor"));
        break;
    case Family::None: break;
    }
}

// Loads the cell template once; later calls return at once. If loading fails or the template has
// no UIItem, ObjectPrefab stays empty and the next call tries again.
void UISelector::LoadUIItem() {
    if (ObjectPrefab) return;
    FileManager::TemplatePtr made = FileManager::LoadUI("UIItem");
    if (!made) return;
    if (auto* cell = made->GetComponent<UIItem>()) ObjectPrefab = cell->HandleOf<BaseScrollViewObject>();
}

// Takes the cell already standing at this position, and creates one only when there is none or it
// is of another type. The result can be null, so callers check it.
UIItem* UISelector::CellAt(int position) {
    if (auto* cell = dynamic_cast<UIItem*>(GetObject(position))) return cell;
    return dynamic_cast<UIItem*>(CreateObject());
}

// Prepares position 0 as the take-off cell. Setup is not called for it, so page, slot and callback
// are filled in by hand; without them a click could not report to the opener.
void UISelector::AddEmptyObject() {
    LoadUIItem();
    UIItem* cell = CellAt(0);
    if (!cell) return;
    cell->SetupUID("-1");
    cell->SetupEmpty();
    cell->IsTakeOff = true;
    cell->TypeID = selectType;
    cell->TypeIndex = SelectIndex;
    cell->clickCallback = buttonClickCallback;
    // SetupEmpty switches the icon off, and a reused cell may still carry the picture of the piece
    // it showed last. The template's own sprite is therefore copied back before the icon is
    // switched on.
    const auto* prefab = dynamic_cast<UIItem*>(ObjectPrefab.Get());
    platform::AtlasImage* icon = cell->Image.Get();
    platform::AtlasImage* templateIcon = prefab ? prefab->Image.Get() : nullptr;
    if (icon && templateIcon) {
        icon->SetAtlas(templateIcon->Atlas());
        icon->SetSpriteName(templateIcon->SpriteName());
        icon->Object().SetActive(true);
    }
    AddObject(cell);
}

// Does the whole fill: controls, optional take-off cell, matching stuff, surplus cells, then
// sorting. It reads selectType, selectSubType, SelectIndex, ShowEquipping and the callback, so
// those must be set beforehand.
void UISelector::Init() {
    LoadUIItem();
    // This starting state is what Kept refers to. It must come before the page's controls are
    // applied, or it would undo them.
    SetShown(TearStuffObject, false);
    SetShown(TearStuffButtonsObject, false);
    SetShown(categoryObject, true);

    const PageControls controls = ControlsOf(selectType, selectSubType);
    Apply(controls.toggle, equippingToggle ? &equippingToggle->Object() : nullptr);
    Apply(controls.category, categoryObject.Get());
    Apply(controls.tear, TearStuffObject.Get());
    Apply(controls.tearButtons, TearStuffButtonsObject.Get());

    int position = 0;
    if (HasEmptyCell(selectType)) {
        AddEmptyObject();
        position = 1;
    }

    const ClientData& data = ClientData::instance();
    const ClientData::SuitSet* worn = WornSuitSet(data);
    const std::string& uid = data.UID;
    ButtonClickCallback click = buttonClickCallback;
    if (selectType == Page::TearWeapon || selectType == Page::TearArmor) {
        // On tear pages a click marks the piece for tearing instead of going to the opener's
        // callback. The cells store this function, so it captures a handle and not the bare
        // pointer: once the list is gone, the handle yields null and the click does nothing.
        platform::Handle<UISelector> self = HandleOf<UISelector>();
        click = [self](UIItem* item) {
            if (UISelector* list = self.Get()) list->SelectTearStuffCallback(item);
        };
    }
    // Puts one piece into the next cell. The position moves on only when a cell was obtained, and
    // filters run before this call, so pieces left out leave no gaps in the list.
    auto place = [&](const std::string& content, int rowId, const std::string& owner) {
        UIItem* cell = CellAt(position);
        if (!cell) return;
        ++position;
        cell->SetupUID(content);
        cell->Setup(selectType, SelectIndex, content, rowId, click, owner);
        AddObject(cell);
    };
    // Subtype 0 means no restriction; any other value admits only rows of exactly that type.
    auto subKind = [&](int type) { return selectSubType == 0 || type == selectSubType; };

    // The leftOut test counts only while ShowEquipping is off. Cards without a table row are
    // passed over, and skipTarget drops the card being enhanced, so that it cannot be offered as
    // its own material.
    auto cards = [&](auto leftOut, bool skipTarget, const std::string& owner) {
        if (!data.card) return;
        for (const auto& card : *data.card) {
            if (!ShowEquipping && leftOut(card.uuid)) continue;
            const auto* row = CardData::GetInstance().GetCardDataInfo(card.id);
            if (!row) continue;
            if (skipTarget && card.uuid == CardEnhance::currentCardUID()) continue;
            place(card.uuid, row->id, owner);
        }
    };
    // The row is checked for null before test sees it, because the tests read the row's fields.
    // The filter flag decides whether the subtype restricts the weapon type.
    auto weapons = [&](auto leftOut, auto test, bool filter, const std::string& owner) {
        if (!data.weapon) return;
        for (const auto& weapon : *data.weapon) {
            if (!ShowEquipping && leftOut(weapon.uuid)) continue;
            const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(weapon.id);
            if (!row || !test(weapon, *row)) continue;
            if (filter && !subKind(row->type)) continue;
            place(weapon.uuid, row->id, owner);
        }
    };
    auto armors = [&](auto leftOut, auto test, bool filter, const std::string& owner) {
        if (!data.armor) return;
        for (const auto& armor : *data.armor) {
            if (!ShowEquipping && leftOut(armor.uuid)) continue;
            const auto* row = ArmorData::GetInstance().GetArmorDataInfo(armor.id);
            if (!row || !test(armor, *row)) continue;
            if (filter && !subKind(row->type)) continue;
            place(armor.uuid, row->id, owner);
        }
    };
    // Takes no leftOut test, since the toggle does not apply to items. Stacks below 1 are dropped,
    // and with materials set so are rows whose qualityValue is below 1. Items have no uuid here,
    // so the id as text serves as content: 10000001 becomes "10000001".
    auto items = [&](bool materials, bool filter, const std::string& owner) {
        if (!data.item) return;
        for (const auto& item : *data.item) {
            const auto* row = ItemData::GetInstance().GetItemInfo(item.id);
            if (!row || item.amount < 1) continue;
            if (materials && row->qualityValue < 1) continue;
            if (filter && !subKind(row->type)) continue;
            const std::string content = std::to_string(item.id);
            place(content, row->id, owner);
        }
    };
    auto anyLoadout = [&](const std::string& uuid) { return data.IsEquipping(uuid); };
    // The three worn tests look only at the loadout in use and answer false when there is none.
    // The equip pages use them, while the other card, weapon and armour pages ask IsEquipping.
    auto wornCard = [&](const std::string& uuid) { return worn && Holds(worn->card, uuid); };
    auto wornWeapon = [&](const std::string& uuid) { return worn && worn->weapon == uuid; };
    auto wornArmor = [&](const std::string& uuid) { return worn && Holds(worn->armor, uuid); };
    auto any = [](const auto&, const auto&) { return true; };
    // Keeps pieces that can still rise: with a qualityMax of 3, quality 2 is listed and quality 3
    // is not.
    auto belowMax = [](const auto& piece, const auto& row) { return piece.quality < row.qualityMax; };
    // Without avatar data the value is -1, which leaves the armour rows marked 2, the value
    // accepted for any avatar. With avatar gender 1, rows marked 1 or 2 pass and rows marked 0 do
    // not.
    const int gender = data.avatardata ? static_cast<int>(data.avatardata->gender) : -1;
    auto fits = [gender](const auto&, const ArmorData::ArmorDataInfo& row) {
        return row.gender == 2 || row.gender == gender;
    };

    // Each page picks its source, its tests and the owner handed to the cells. Pages that choose
    // targets, materials or pieces to tear pass an empty owner, so the detail window opened from
    // such a cell is not controllable.
    switch (selectType) {
    case Page::EquipCard: cards(wornCard, false, uid); break;
    case Page::CardOverview: cards(anyLoadout, false, uid); break;
    case Page::SelectCardMaterial: cards(anyLoadout, true, ""); break;
    case Page::WeaponOverview: weapons(anyLoadout, any, true, uid); break;
    case Page::EquipWeapon: weapons(wornWeapon, any, true, uid); break;
    case Page::SelectWeaponQualityUpTarget: weapons(anyLoadout, belowMax, true, ""); break;
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial: items(true, true, ""); break;
    case Page::ArmorOverview: armors(anyLoadout, any, true, uid); break;
    case Page::EquipArmor: armors(wornArmor, fits, true, uid); break;
    case Page::SelectArmorQualityUpTarget: armors(anyLoadout, belowMax, true, ""); break;
    case Page::ItemOverview: items(false, true, uid); break;
    case Page::SelectTransformStuffsMaterial:
        // The subtype has already been spent on choosing the data kind, so the type filter is off.
        // With it on, subtype 1 would list only weapons of type 1.
        if (selectSubType == 0) items(false, false, "");
        else if (selectSubType == 1) weapons(anyLoadout, any, false, "");
        else if (selectSubType == 2) armors(anyLoadout, any, false, "");
        break;
    case Page::TearWeapon: weapons(anyLoadout, any, true, ""); break;
    case Page::TearArmor: armors(anyLoadout, any, true, ""); break;
    default: break;
    }

    // Cells from a longer earlier fill are switched off, not destroyed, so CellAt can use them
    // again. After 30 cells, a fill of 12 turns off positions 12 to 29.
    for (int i = position; i < static_cast<int>(Objects.size()); ++i)
        if (BaseScrollViewObject* surplus = GetObject(i)) surplus->Object().SetActive(false);
    Sort();
}

// The panel is cloned under the list when first needed, and its handle is kept for later openings.
// If the template cannot be loaded or lacks the panel component, nothing opens.
void UISelector::OpenCategoryPanel() {
    if (!categoryPanel) {
        FileManager::TemplatePtr made = FileManager::LoadUI("UISelectorCategoryPanel");
        if (made) {
            platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(Object(), *made);
            if (auto* panel = copy->GetComponent<UISelectorCategoryPanel>())
                categoryPanel = panel->HandleOf<UISelectorCategoryPanel>();
        }
    }
    if (UISelectorCategoryPanel* panel = categoryPanel.Get()) panel->Open(this, selectType);
}

void UISelector::CloseCategoryPanel() {
    if (UISelectorCategoryPanel* panel = categoryPanel.Get()) panel->Close();
}

// The subtype must be set before UpdateList, which filters by it and also switches the list back
// on after the Close above. Open is not used, so the callback, slot and ShowEquipping choice
// survive a change of category.
void UISelector::SelectCategory(int subType) {
    CloseCategoryPanel();
    Close();
    SetSelectSubType(subType);
    UpdateList();
}

// The strings are the names these methods are offered under, apart from their C++ identifiers.
// Renaming a method leaves its operation name alone, while editing a string changes what callers
// by name must use.
void UISelector::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenCategoryPanel", &UISelector::OpenCategoryPanel);
    ops.Add("CloseCategoryPanel", &UISelector::CloseCategoryPanel);
    ops.Add("OpenSortPanel", &UISelector::OpenSortPanel);
    ops.Add("CloseSortPanel", &UISelector::CloseSortPanel);
    ops.Add("ChangeSortOrder", &UISelector::ChangeSortOrder);
    ops.Add("ChangeShowEquipping", &UISelector::ChangeShowEquipping);
    ops.Add("Close", &UISelector::Close);
    ops.Add("OpenTearStuffMode", &UISelector::OpenTearStuffMode);
    ops.Add("AskTearStuffsDown", &UISelector::AskTearStuffsDown);
    ops.Add("CloseTearStuffMode", &UISelector::CloseTearStuffMode);
}

// Adds the component to the object first and then connects its parts from the template's JSON.
// LinkParts returns nothing, so success is reported whether or not a part was found.
void UISelector::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("UISelector", [](platform::SceneObject& object, const platform::Json& p,
                                    const platform::AssetResolver&) -> platform::Status {
        LinkParts(object.AddComponent<UISelector>(), object, p);
        return platform::Success();
    });
}

// The keys are spelled like the members they fill, so a new part needs a member, a line here and a
// key in the template. The fill code checks handles such as the toggle and the category label
// before using them, so a template may do without those.
void UISelector::LinkParts(UISelector* list, platform::SceneObject& object, const platform::Json& p) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    Link(object, p, "ScrollView", list->ScrollView);
    Link(object, p, "Grid", list->Grid);
    Link(object, p, "ScrollBar", list->ScrollBar);
    Link(object, p, "scrollViewPanel", list->scrollViewPanel);
    LinkObject(object, p, "categoryObject", list->categoryObject);
    Link(object, p, "categoryLabel", list->categoryLabel);
    LinkObject(object, p, "sortObject", list->sortObject);
    Link(object, p, "sortLabel", list->sortLabel);
    Link(object, p, "sortOrderLabel", list->sortOrderLabel);
    Link(object, p, "equippingToggle", list->equippingToggle);
    LinkObject(object, p, "TearStuffObject", list->TearStuffObject);
    LinkObject(object, p, "TearStuffButtonsObject", list->TearStuffButtonsObject);
    Link(object, p, "TearStuffConfirmButton", list->TearStuffConfirmButton);
}
