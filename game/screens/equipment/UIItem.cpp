/*
 * Draws one cell of the equipment screens, such as a card, weapon, armour piece or item in a list.
 * Setup stores the page the cell serves and the stuff it stands for, then Refresh picks the
 * drawing method by page. That method looks the record up again in ClientData by UserContent, adds
 * its table row and hands the result to SetupUI, so a later Refresh shows the current data.
 * Material pages also read the class-wide picks of the card, quality-up and crafting windows,
 * which must be up to date before a redraw. Clicks go to the stored callback unless the cell is
 * disabled; a long press opens the detail window and redraws the cell through a callback.
 */
#include "game/screens/equipment/UIItem.h"

#include <algorithm>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/ArmorQualityUp.h"
#include "game/screens/equipment/CardEnhance.h"
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/TransformStuffs.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/screens/equipment/WeaponQualityUp.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "platform/core/Log.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

using Page = UISelector::PageType;
using DataType = ClientDataType;

namespace {

// An index outside the list falls back to the first set: with three sets, both -1 and 3 give set
// 0. Null means there are no sets, and callers then treat nothing as worn. The pointer leads into
// the player's own list, so don't keep it past a change of that data.
const ClientData::SuitSet* WornSuitSet(const ClientData& data) {
    if (!data.suitSet || data.suitSet->empty()) return nullptr;
    const auto& sets = *data.suitSet;
    int index = data.wearingSuitSet;
    if (index < 0 || index >= static_cast<int>(sets.size())) index = 0;
    return &sets[static_cast<size_t>(index)];
}

bool Holds(const std::optional<std::vector<std::string>>& list, const std::string& uuid) {
    return list && std::find(list->begin(), list->end(), uuid) != list->end();
}

// Null stands for a missing list as well as an unknown uuid. The result points into the list and
// is good only while that list stays unchanged.
template <typename Record>
const Record* ByUuid(const std::optional<std::vector<Record>>& list, const std::string& uuid) {
    if (!list) return nullptr;
    for (const auto& r : *list)
        if (r.uuid == uuid) return &r;
    return nullptr;
}

// Items are found by id, which a cell carries as decimal text. Comparing as text means a content
// that is no number simply finds nothing, with no parsing to fail.
const ClientData::Item* ItemByText(const ClientData& data, const std::string& idText) {
    if (!data.item) return nullptr;
    for (const auto& r : *data.item)
        if (std::to_string(r.id) == idText) return &r;
    return nullptr;
}

// Level 3 adds " +3"; zero or less leaves the bare name.
std::string WithEnhancement(std::string name, int enhancement) {
    if (enhancement >= 1) name += " +" + std::to_string(enhancement);
    return name;
}

// Switches the whole scene object that holds the part, not just the component. Null is skipped, so
// a cell may lack the part.
void Show(platform::Component* part, bool on) {
    if (part) part->Object().SetActive(on);
}

void Show(const platform::Handle<platform::SceneObject>& part, bool on) {
    if (platform::SceneObject* o = part.Get()) o->SetActive(on);
}

}  // namespace

// Chooses the overview page for the kind. Any other kind becomes Page::Unknown, for which Refresh
// draws nothing: the fields and the callback change but the look stays as it was.
void UIItem::Setup(DataType dataType, int selectIndex, const std::string& userContent, int id,
                   ButtonClickCallback callback, const std::string& owner) {
    Page page = Page::Unknown;
    switch (dataType) {
    case DataType::Item: page = Page::ItemOverview; break;
    case DataType::Weapon: page = Page::WeaponOverview; break;
    case DataType::Armor: page = Page::ArmorOverview; break;
    case DataType::Card: page = Page::CardOverview; break;
    default: break;
    }
    Setup(page, selectIndex, userContent, id, std::move(callback), owner);
}

// Refresh must come last, as it reads the fields set here. The mark is cleared first because some
// pages carry it through a redraw, and a reused cell would pass it on to its new stuff.
void UIItem::Setup(Page selectType, int selectIndex, const std::string& userContent, int id,
                   ButtonClickCallback callback, const std::string& owner) {
    ownerUID = owner;
    selected = false;
    UserContent = userContent;
    TypeID = selectType;
    TypeIndex = selectIndex;
    ID = id;
    clickCallback = std::move(callback);
    Refresh();
}

// The page decides how to draw, not the kind of the ID. Both quality-up material pages therefore
// draw items, while their target pages draw weapons or armour.
void UIItem::Refresh() {
    switch (TypeID) {
    case Page::EquipCard:
    case Page::CardOverview:
    case Page::SelectCardMaterial: RefreshCard(); break;
    case Page::WeaponOverview:
    case Page::EquipWeapon:
    case Page::SelectWeaponQualityUpTarget:
    case Page::TearWeapon: RefreshWeapon(); break;
    case Page::ArmorOverview:
    case Page::EquipArmor:
    case Page::SelectArmorQualityUpTarget:
    case Page::TearArmor: RefreshArmor(); break;
    case Page::SelectWeaponQualityUpMaterial:
    case Page::SelectArmorQualityUpMaterial:
    case Page::ItemOverview: RefreshItem(); break;
    case Page::SelectTransformStuffsMaterial: RefreshTransformStuffsMaterial(); break;
    default: break;
    }
}

void UIItem::RefreshCard() {
    // The content "-1" is the take-off cell, which has no card behind it. Only the flag and the
    // mark are set here; FirstActivation hides the other parts by that flag.
    if (UserContent == "-1") {
        IsTakeOff = true;
        SetupSelected(selected);
        return;
    }
    const ClientData& data = ClientData::instance();
    const ClientData::Card* card = ByUuid(data.card, UserContent);
    // When the record or its table row can't be found the cell keeps its last look; the other
    // refresh methods do the same.
    if (!card) return;
    const CardData::CardDataInfo* row = CardData::GetInstance().GetCardDataInfo(card->id);
    if (!row) return;
    IsTakeOff = false;
    bool equipped = false;
    bool disabled = false;
    bool mark = false;
    // Here only the worn suit set counts, so a card in another set can still be chosen, while one
    // already in the worn set can't be chosen twice.
    if (TypeID == Page::EquipCard) {
        const ClientData::SuitSet* worn = WornSuitSet(data);
        equipped = worn && Holds(worn->card, card->uuid);
        disabled = equipped;
    } else {
        equipped = data.IsEquipping(card->uuid);
        // Worn or locked cards can't be used as material. The mark is read from the enhance
        // window's list instead of the cell's own flag, so it is right again after a redraw or
        // when the cell is reused.
        if (TypeID == Page::SelectCardMaterial) {
            disabled = equipped || card->isLocked;
            const auto& chosen = CardEnhance::eatCardUIDs();
            mark = std::find(chosen.begin(), chosen.end(), GetUID()) != chosen.end();
        }
    }
    SetupUI(row->rare, mark, Caption::GetCardName(row->id), DataType::Card, ID, "", equipped, disabled,
            card->isLocked);
}

void UIItem::RefreshWeapon() {
    const ClientData& data = ClientData::instance();
    const ClientData::Weapon* weapon = ByUuid(data.weapon, UserContent);
    if (!weapon) return;
    const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().GetWeaponDataInfo(weapon->id);
    if (!row) return;
    IsTakeOff = false;
    bool equipped = false;
    // A set has a single weapon, so one comparison is enough; the other pages ask about equipping
    // in general.
    if (TypeID == Page::EquipWeapon) {
        const ClientData::SuitSet* worn = WornSuitSet(data);
        equipped = worn && worn->weapon == weapon->uuid;
    } else {
        equipped = data.IsEquipping(weapon->uuid);
    }
    // Only the dismantle page bars a weapon; a worn one can still be clicked on the equip page,
    // unlike a card. A weapon locked or put on since it was chosen becomes disabled here and so
    // loses its mark.
    const bool disabled = TypeID == Page::TearWeapon && (equipped || weapon->isLocked);
    // A redraw of a chosen dismantle cell (after its detail window) keeps its mark.
    const bool chosen = TypeID == Page::TearWeapon && selected && !disabled;
    SetupUI(row->rare, chosen, WithEnhancement(Caption::GetWeaponName(row->id), weapon->enhancement),
            DataType::Weapon, ID, "", equipped, disabled, weapon->isLocked);
}

void UIItem::RefreshArmor() {
    const ClientData& data = ClientData::instance();
    const ClientData::Armor* armor = ByUuid(data.armor, UserContent);
    if (!armor) return;
    const ArmorData::ArmorDataInfo* row = ArmorData::GetInstance().GetArmorDataInfo(armor->id);
    if (!row) return;
    IsTakeOff = false;
    bool equipped = false;
    // Armour follows the weapon rules, but a set holds a list of pieces, so the uuid is searched
    // for in it.
    if (TypeID == Page::EquipArmor) {
        const ClientData::SuitSet* worn = WornSuitSet(data);
        equipped = worn && Holds(worn->armor, armor->uuid);
    } else {
        equipped = data.IsEquipping(armor->uuid);
    }
    const bool disabled = TypeID == Page::TearArmor && (equipped || armor->isLocked);
    const bool chosen = TypeID == Page::TearArmor && selected && !disabled;
    SetupUI(row->rare, chosen, WithEnhancement(Caption::GetArmorName(row->id), armor->enhancement),
            DataType::Armor, ID, "", equipped, disabled, armor->isLocked);
}

void UIItem::RefreshItem() {
    const ClientData& data = ClientData::instance();
    const ClientData::Item* item = ItemByText(data, UserContent);
    if (!item) return;
    const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(item->id);
    if (!row) return;
    IsTakeOff = false;
    int shown = item->amount;
    bool disabled = false;
    // Shows what is left after the amount already placed: 7 owned and 3 placed gives 4, and with
    // all 7 placed the cell shows 0 and is disabled. Refresh sends just three pages here, so the
    // second branch is the armour material page.
    if (TypeID != Page::ItemOverview) {
        const int placed = TypeID == Page::SelectWeaponQualityUpMaterial ? WeaponQualityUp::GetMaterialCount(UserContent)
                                                                         : ArmorQualityUp::GetMaterialCount(UserContent);
        shown = item->amount - placed;
        disabled = shown < 1;
    }
    SetupUI(row->rare, selected, Caption::GetItemName(row->id), DataType::Item, ID, std::to_string(shown), false,
            disabled, false);
}

void UIItem::RefreshTransformStuffsMaterial() {
    // The mark follows the slot being edited in the crafting window, so that content must be set
    // before the page is drawn.
    selected = UserContent == TransformStuffs::selectMaterialUserContent();
    const int placed = TransformStuffs::GetMaterialCount(UserContent);
    const ClientData& data = ClientData::instance();
    // This page mixes items, weapons and armour, so the kind comes from the ID.
    const DataType kind = SerialDataInfo::GetDataTypeByID(ID);
    if (kind == DataType::Weapon || kind == DataType::Armor) {
        // Both kinds are held through their shared base, so the worn and lock checks below are
        // written once.
        const ClientData::OwnedEquipment* piece = nullptr;
        int rare = 0;
        std::string name;
        if (kind == DataType::Weapon) {
            piece = ByUuid(data.weapon, UserContent);
            const auto* row = piece ? WeaponData::GetInstance().GetWeaponDataInfo(piece->id) : nullptr;
            if (!row) return;
            rare = row->rare;
            name = Caption::GetWeaponName(row->id);
        } else {
            piece = ByUuid(data.armor, UserContent);
            const auto* row = piece ? ArmorData::GetInstance().GetArmorDataInfo(piece->id) : nullptr;
            if (!row) return;
            rare = row->rare;
            name = Caption::GetArmorName(row->id);
        }
        IsTakeOff = false;
        // A piece exists once, so any placed count bars it, as being worn or locked does.
        const bool equipped = data.IsEquipping(piece->uuid);
        SetupUI(rare, false, name, kind, ID, "", equipped, equipped || piece->isLocked || placed > 0,
                piece->isLocked);
        return;
    }
    if (kind != DataType::Item) return;
    const ClientData::Item* item = ItemByText(data, UserContent);
    const auto* row = item ? ItemData::GetInstance().GetItemInfo(item->id) : nullptr;
    if (!row) return;
    IsTakeOff = false;
    // The slot being edited gets its own amount back, since a new choice replaces it. With 7 owned
    // and 3 in that slot, the cell shows 7 and stays enabled; seen from another slot it shows 4
    // and is disabled, so one item can't fill two slots.
    const int shown = selected ? item->amount : item->amount - placed;
    SetupUI(row->rare, selected, Caption::GetItemName(row->id), kind, ID, std::to_string(shown), false,
            placed >= 1 && !selected, false);
}

// An ID of -1 marks the slot as empty for its users. The click callback is kept and the cell is
// enabled, so an empty slot can still be pressed to fill it.
void UIItem::SetupEmpty() {
    ID = -1;
    UserContent = "-1";
    ownerUID = "";
    Show(RareSprite.Get(), false);
    Show(SelectedSprite.Get(), false);
    if (platform::TextLabel* label = Label.Get()) label->SetText("");
    Show(Image.Get(), false);
    Show(AmountLabel.Get(), false);
    Show(EquippingObject, false);
    SetupDisable(false);
    Show(LockObject, false);
}

// Writes every part each time, so nothing of the former stuff remains on a reused cell. The mark
// and disabled arguments also become the cell's state, which later clicks and redraws read.
void UIItem::SetupUI(int rare, bool isSelected, const std::string& name, DataType dataType, int id,
                     const std::string& amount, bool isEquipping, bool disabled, bool isLock) {
    SetupRare(rare);
    SetupSelected(isSelected);
    SetupName(name);
    SetupImage(dataType, id);
    SetupAmount(amount);
    SetupEquipping(isEquipping);
    SetupDisable(disabled);
    SetupLock(isLock);
}

void UIItem::SetupRare(int rare) {
    platform::AtlasImage* sprite = RareSprite.Get();
    if (!sprite) return;
    // A rarity of 3 needs a sprite named "rare_3" in the atlas. Snapping comes after the name so
    // that it applies to the new sprite.
    sprite->SetSpriteName("rare_" + std::to_string(rare));
    sprite->SnapToPixels();
    Show(sprite, true);
}

// Change the mark only through here, so the flag and the sprite stay in step; the flag is set even
// without a sprite.
void UIItem::SetupSelected(bool state) {
    selected = state;
    Show(SelectedSprite.Get(), state);
}

void UIItem::SetupName(const std::string& text) {
    platform::TextLabel* label = Label.Get();
    if (!label) return;
    label->SetText(text);
    Show(label, true);
}

void UIItem::SetupImage(DataType dataType, int id) {
    platform::AtlasImage* sprite = Image.Get();
    if (!sprite) return;
    MiscUtilities::ReplaceSprite(sprite, dataType, id);
    Show(sprite, true);
}

// SetupEmpty hides this label, so it must be shown again. Weapons, armour and cards pass "" and
// get a visible but blank label.
void UIItem::SetupAmount(const std::string& text) {
    platform::TextLabel* label = AmountLabel.Get();
    if (!label) return;
    label->SetText(text);
    Show(label, true);
}

void UIItem::SetupEquipping(bool on) {
    Show(EquippingObject, on);
}

// The flag is what stops clicks; the object only shows it.
void UIItem::SetupDisable(bool on) {
    isDisable = on;
    Show(DisableObject, on);
}

void UIItem::SetupLock(bool on) {
    Show(LockObject, on);
}

// Returns the new state, which tells the caller whether the cell was just chosen or dropped.
bool UIItem::ChangeSelectedState() {
    SetupSelected(!selected);
    return selected;
}

// Being disabled stops the click but not OnLongPress, so the details of a worn or locked piece can
// still be opened.
void UIItem::OnButtonClickWithCallback(UIItem* item) {
    if (isDisable || !clickCallback) return;
    clickCallback(item);
}

void UIItem::OnPress(bool isDown) {
    if (isDown) platform::Log::Info(GetUID());
}

void UIItem::OnLongPress() {
    LobbyMode* lobby = LobbyMode::instance();
    if (!lobby) return;
    // Stuff of another owner opens in the same window, but marked as not controllable.
    const bool controllable = ownerUID == ClientData::instance().UID;
    // The window may outlive this cell, so its callback holds a handle, not a plain pointer, and
    // skips the redraw once the cell is gone.
    platform::Handle<UIItem> self = HandleOf<UIItem>();
    auto refresh = [self](auto*) {
        if (UIItem* cell = self.Get()) cell->Refresh();
    };
    // Items have no detail window here, so a long press on one does nothing.
    switch (SerialDataInfo::GetDataTypeByID(ID)) {
    case DataType::Card: lobby->OpenCardInformation(UserContent, controllable, refresh); break;
    case DataType::Armor: lobby->OpenArmorInformation(UserContent, controllable, refresh); break;
    case DataType::Weapon: lobby->OpenWeaponInformation(UserContent, controllable, refresh); break;
    default: break;
    }
}

void UIItem::WhenEnabled() {
    if (activated_) return;
    // Set before the call because FirstActivation switches the object on itself; should that lead
    // back here, it returns at once.
    activated_ = true;
    FirstActivation();
}

// Runs once per cell and applies the take-off flag as it stands then: such a cell loses its
// rarity, name, amount and equipped sign but stays clickable.
void UIItem::FirstActivation() {
    const bool shown = !IsTakeOff;
    Show(RareSprite.Get(), shown);
    Show(Label.Get(), shown);
    Show(AmountLabel.Get(), shown);
    if (IsTakeOff) {
        Show(EquippingObject, false);
        SetupDisable(false);
    }
    Object().SetActive(true);
}

void UIItem::DeclareOperations(platform::OperationTable& ops) {
    // The cell's button passes the cell itself.
    ops.AddFunction("OnButtonClickWithCallback", [](platform::Component& c, const std::any&) {
        // The cast relies on this operation being called on a UIItem; the passed argument is
        // ignored.
        auto& cell = static_cast<UIItem&>(c);
        cell.OnButtonClickWithCallback(&cell);
    });
    ops.Add("OnPress", &UIItem::OnPress);
    ops.Add("OnLongPress", &UIItem::OnLongPress);
}

void UIItemItem::Setup(int, const std::string&) {}

void UIItem::RegisterTemplateType(platform::TemplateComponents& types) {
    // Links each part by its property name in the template. The cell is taken as a UIItem, so both
    // registered types share this and "AmountLabel" fills the field that SetupAmount writes.
    auto links = [](platform::SceneObject& object, const platform::Json& p, UIItem& cell) {
        ScreenTemplates::Link(object, p, "RareSprite", cell.RareSprite);
        ScreenTemplates::Link(object, p, "SelectedSprite", cell.SelectedSprite);
        ScreenTemplates::Link(object, p, "Label", cell.Label);
        ScreenTemplates::Link(object, p, "Image", cell.Image);
        ScreenTemplates::Link(object, p, "AmountLabel", cell.AmountLabel);
        ScreenTemplates::LinkObject(object, p, "EquippingObject", cell.EquippingObject);
        ScreenTemplates::LinkObject(object, p, "DisableObject", cell.DisableObject);
        ScreenTemplates::LinkObject(object, p, "LockObject", cell.LockObject);
    };
    // The helper is captured by value because the registered function is called after this method
    // has returned.
    types.Register("UIItem", [links](platform::SceneObject& object, const platform::Json& p,
                                     const platform::AssetResolver&) -> platform::Status {
        links(object, p, *object.AddComponent<UIItem>());
        return platform::Success();
    });
    types.Register("UIItemItem", [links](platform::SceneObject& object, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        auto* cell = object.AddComponent<UIItemItem>();
        links(object, p, *cell);
        ScreenTemplates::Link(object, p, "ItemAmountLabel", cell->UIItemItem::AmountLabel);
        return platform::Success();
    });
}
