/*
 * Lets the player browse recipes by the kind of thing they make, pick one and hand it to whoever
 * opened the panel. UpdateList fills reusable cards for the current category; a clicked card goes
 * through SelectStuff to SetupStuffInfo, which shows the product and its materials and enables the
 * confirm button only when every material suffices. Confirm passes a copy of the recipe on and
 * closes the panel. A recipe's id is also its product's id, and the kind is derived from it.
 * Category and selected card are the state the methods share, and both outlast closing.
 */
#include "game/screens/equipment/FormulaListPanel.h"

#include <cstdint>
#include <limits>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/shop/ShopTemplates.h"
#include "game/services/Caption.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/UILayout.h"

namespace {

using Recipe = PrescriptionData::PrescriptionDataInfo;

// Needed amount for a material the recipe lists without one. It is the largest 32-bit value rather
// than 0, which would ask for nothing.
constexpr int kMissingAmount = std::numeric_limits<int32_t>::max();

void SetShown(const platform::Handle<platform::SceneObject>& part, bool on) {
    if (platform::SceneObject* o = part.Get()) o->SetActive(on);
}

// The kind picks the table in which the id is looked up. A missing row or a kind not listed here
// gives 0.
int RareOfProduct(int id, ClientDataType kind) {
    switch (kind) {
    case ClientDataType::Item:
        if (const auto* row = ItemData::GetInstance().GetItemInfo(id)) return row->rare;
        break;
    case ClientDataType::Weapon:
        if (const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(id)) return row->rare;
        break;
    case ClientDataType::Armor:
        if (const auto* row = ArmorData::GetInstance().GetArmorDataInfo(id)) return row->rare;
        break;
    case ClientDataType::Card:
        if (const auto* row = CardData::GetInstance().GetCardDataInfo(id)) return row->rare;
        break;
    default: break;
    }
    return 0;
}


}  // namespace

void FormulaListPanel::SetCategoryType(ClientDataType value) {
    // Stored before the label is checked, so a panel without a category label still filters its
    // list correctly.
    categoryType_ = value;
    platform::TextLabel* label = categoryLabel.Get();
    if (!label) return;
    switch (value) {
    case ClientDataType::Item: label->SetText(Caption::Get("Item")); break;
    case ClientDataType::Weapon: label->SetText(Caption::Get("Weapon")); break;
    case ClientDataType::Armor: label->SetText(Caption::Get("Armor")); break;
    case ClientDataType::Card: label->SetText(Caption::Get("Card")); break;
    default: label->SetText(""); break;
    }
}

void FormulaListPanel::Init() {
    // The category buttons start hidden because UpdateList only switches them on; it does not hide
    // one.
    SetShown(categoryItem, false);
    SetShown(categoryWeapon, false);
    SetShown(categoryArmor, false);
    SetShown(categoryCard, false);
    // Item stands when there is no recipe table. Otherwise the loop below replaces it.
    SetCategoryType(ClientDataType::Item);
    if (const auto& recipes = PrescriptionData::GetInstance().GetPrescriptionDataInfos())
        for (const Recipe& recipe : *recipes) {
            SetCategoryType(SerialDataInfo::GetDataTypeByID(recipe.id));
            // Stops at the first recipe of a known kind: if the first is Unknown and the second
            // makes a weapon, the panel starts on Weapon. If none is known, the category stays
            // Unknown.
            if (CategoryType() != ClientDataType::Unknown) break;
        }
    currentFormulaStuffCard = {};
    ClearStuffInfo();
    UpdateList();
    isInit = true;
}

void FormulaListPanel::Open(ConfirmCallback confirm, CancelCallback cancel) {
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    CloseCategory();
    // Only the first opening builds the list. Later ones keep the category, the cards and the
    // selection, and replace just the two callbacks.
    if (!isInit) Init();
    // The enough marks follow what the player owns now.
    if (FormulaStuffCard* card = currentFormulaStuffCard.Get(); card && card->PDI()) SetupStuffInfo(*card->PDI());
    confirmCallback = std::move(confirm);
    cancelCallback = std::move(cancel);
}

// Leaves the confirm button disabled until SetupStuffInfo runs again, through a click on a card or
// the next Open. The category is kept.
void FormulaListPanel::Refresh() {
    ClearStuffInfo();
    UpdateList();
}

void FormulaListPanel::UpdateList() {
    BaseScrollView* list = stuffSelector.Get();
    if (!list) return;
    // All cards are switched off before refilling, so when a category with 10 recipes gives way to
    // one with 4, the other 6 do not linger from the last fill.
    for (const auto& kept : list->GetObjects())
        if (BaseScrollViewObject* object = kept.Get()) object->Object().SetActive(false);
    platform::Handle<FormulaListPanel> self = HandleOf<FormulaListPanel>();
    auto offer = [](const platform::Handle<platform::SceneObject>& button, bool has) {
        if (button && has) button->SetActive(true);
    };
    if (const auto& recipes = PrescriptionData::GetInstance().GetPrescriptionDataInfos()) {
        int n = 0;
        for (const Recipe& recipe : *recipes) {
            const ClientDataType kind = SerialDataInfo::GetDataTypeByID(recipe.id);
            offer(categoryItem, kind == ClientDataType::Item);
            offer(categoryWeapon, kind == ClientDataType::Weapon);
            offer(categoryArmor, kind == ClientDataType::Armor);
            offer(categoryCard, kind == ClientDataType::Card);
            // The filter comes after the offers, so each recipe counts towards the category menu
            // whatever category is on show, and a kind gets its button if at least one recipe
            // makes it.
            if (kind != CategoryType()) continue;
            // n counts the cards filled, not the recipes passed: for Item, Weapon, Item in the
            // Item category, the two items take cards 0 and 1. An existing card at that place is
            // reused before a new one is made.
            auto* card = dynamic_cast<FormulaStuffCard*>(list->GetObject(n));
            if (!card) card = dynamic_cast<FormulaStuffCard*>(list->CreateObject());
            if (!card) continue;
            // The position is part of the uid, so two recipes with the same id still get different
            // ones.
            card->SetupUID("formula_" + std::to_string(n) + "_" + std::to_string(recipe.id));
            // The card keeps this callback beyond the call, hence a handle to the panel rather
            // than a plain pointer.
            card->Open(recipe, [self](FormulaStuffCard* clicked) {
                if (FormulaListPanel* panel = self.Get()) panel->SelectStuff(clicked);
            });
            list->AddObject(card);
            ++n;
        }
    }
    // The cards stand in table order, the order they were filled in.
    if (platform::UILayout* layout = list->Grid.Get()) layout->sorting = platform::UISorting::None;
    list->Refresh(1);
}

// A null card, or one without a recipe, leaves the details cleared and the confirm button
// disabled.
void FormulaListPanel::SelectStuff(FormulaStuffCard* card) {
    ClearStuffInfo();
    // The old card must lose its mark before the handle is overwritten, as nothing else here
    // remembers which card it was.
    if (FormulaStuffCard* previous = currentFormulaStuffCard.Get()) previous->SelectCard(false);
    currentFormulaStuffCard = card ? card->HandleOf<FormulaStuffCard>() : platform::Handle<FormulaStuffCard>{};
    if (card && card->PDI()) SetupStuffInfo(*card->PDI());
}

void FormulaListPanel::SetupStuffInfo(const Recipe& PDI) {
    const ClientDataType kind = SerialDataInfo::GetDataTypeByID(PDI.id);
    if (platform::TextLabel* gender = genderLabel.Get()) {
        if (kind == ClientDataType::Armor) {
            const auto* row = ArmorData::GetInstance().GetArmorDataInfo(PDI.id);
            // Only armour shows a gender line. Armour without a table row uses 2, which gives the
            // key "FormulaResultGender_2".
            gender->SetText(Caption::Get("FormulaResultGender_" + std::to_string(row ? row->gender : 2)));
        } else {
            gender->SetText("");
        }
    }
    if (UIItem* product = stuffItem.Get())
        product->SetupUI(RareOfProduct(PDI.id, kind), false, Caption::GetDataName(PDI.id), kind, PDI.id, "", false,
                         false, false);

    const ClientData& data = ClientData::instance();
    const size_t materials = PDI.formulaItemID.size();
    std::vector<int> need(materials);
    std::vector<bool> has(materials);
    for (size_t i = 0; i < materials; ++i) {
        // The two lists may differ in length: with three ids and two amounts, the third material
        // needs kMissingAmount.
        need[i] = i < PDI.formulaItemAmount.size() ? PDI.formulaItemAmount[i] : kMissingAmount;
        has[i] = data.ItemEnough(PDI.formulaItemID[i], need[i]);
    }
    // Blanked first because the loop below writes only as many labels as there are materials: with
    // four labels and two materials, the last two would otherwise keep the previous recipe's
    // names.
    for (const auto& kept : materialLabels)
        if (platform::TextLabel* label = kept.Get()) label->SetText("");
    for (size_t i = 0; i < materialLabels.size() && i < materials; ++i)
        if (platform::TextLabel* label = materialLabels[i].Get()) {
            label->SetText(Caption::GetItemName(PDI.formulaItemID[i]));
            label->SetColor(has[i] ? platform::Color::White() : unenoughColor);
        }
    // Unlike the names, unused amounts are hidden as whole objects, which takes the labels nested
    // under them out of sight too.
    for (const auto& kept : amountLabels)
        if (platform::TextLabel* label = kept.Get()) label->Object().SetActive(false);
    for (size_t i = 0; i < amountLabels.size() && i < materials; ++i) {
        platform::TextLabel* label = amountLabels[i].Get();
        if (!label) continue;
        const platform::Color color = has[i] ? amountColor : unenoughColor;
        label->SetText(std::to_string(need[i]));
        label->SetColor(color);
        // Nested labels take the same colour, so the whole entry reads as enough or short.
        for (platform::TextLabel* inner : label->Object().GetComponentsInChildren<platform::TextLabel>(true))
            inner->SetColor(color);
        label->Object().SetActive(true);
    }
    bool enough = true;
    // Covers all materials, even those beyond the number of labels, so a shortage that is not
    // displayed still disables the button. One false entry is enough for that; a recipe without
    // materials enables it.
    for (bool h : has)
        enough = enough && h;
    if (platform::PushButton* button = confirmButton.Get()) button->SetIsEnabled(enough);
}

// Clears only what is displayed. The selected card stays in currentFormulaStuffCard, and callers
// that want it dropped do so themselves.
void FormulaListPanel::ClearStuffInfo() {
    if (platform::TextLabel* gender = genderLabel.Get()) gender->SetText("");
    if (UIItem* product = stuffItem.Get()) product->SetupEmpty();
    for (const auto& kept : materialLabels)
        if (platform::TextLabel* label = kept.Get()) label->SetText("");
    for (const auto& kept : amountLabels)
        if (platform::TextLabel* label = kept.Get()) label->Object().SetActive(false);
    if (platform::PushButton* button = confirmButton.Get()) button->SetIsEnabled(false);
}

void FormulaListPanel::Confirm() {
    FormulaStuffCard* card = currentFormulaStuffCard.Get();
    // Nothing to hand over: the confirm button is disabled then anyway.
    if (!card || !card->PDI()) return;
    // Copied because the callback may cause the cards to be refilled, which would change the
    // recipe behind the card's pointer.
    const Recipe chosen = *card->PDI();
    ConfirmCallback callback = confirmCallback;
    if (callback) callback(chosen);
    // Closing comes after the callback, so a callback that opened this panel again would still end
    // with it hidden.
    Close();
}

// Hands over the panel itself rather than a recipe. The selection is not touched, so the next Open
// shows it again.
void FormulaListPanel::Cancel() {
    CancelCallback callback = cancelCallback;
    if (callback) callback(this);
    Close();
}

void FormulaListPanel::Close() {
    CloseCategory();
    Object().SetActive(false);
}

void FormulaListPanel::OpenCategory() {
    if (platform::SceneObject* body = categoryMain.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    SetShown(categoryObject, true);
    // Which buttons are on depends on the kinds UpdateList has found so far, so the grid is laid
    // out again at each opening.
    if (platform::CellGrid* grid = categoryGrid.Get()) grid->Reposition();
}

void FormulaListPanel::CloseCategory() {
    SetShown(categoryObject, false);
}

void FormulaListPanel::SelectCategory(ClientDataType categoryType) {
    CloseCategory();
    // Must be set before UpdateList, which filters the recipes by it.
    SetCategoryType(categoryType);
    // The cards are reused for the new category's recipes: the old selection would name one of them.
    if (FormulaStuffCard* previous = currentFormulaStuffCard.Get()) previous->SelectCard(false);
    currentFormulaStuffCard = {};
    ClearStuffInfo();
    UpdateList();
}

// This and the next three give each category an operation name of its own in DeclareOperations.
void FormulaListPanel::SelectCategoryItem() {
    SelectCategory(ClientDataType::Item);
}
void FormulaListPanel::SelectCategoryWeapon() {
    SelectCategory(ClientDataType::Weapon);
}
void FormulaListPanel::SelectCategoryArmor() {
    SelectCategory(ClientDataType::Armor);
}
void FormulaListPanel::SelectCategoryCard() {
    SelectCategory(ClientDataType::Card);
}

void FormulaListPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Refresh", &FormulaListPanel::Refresh);
    ops.Add("Confirm", &FormulaListPanel::Confirm);
    ops.Add("Cancel", &FormulaListPanel::Cancel);
    ops.Add("OpenCategory", &FormulaListPanel::OpenCategory);
    ops.Add("CloseCategory", &FormulaListPanel::CloseCategory);
    ops.Add("SelectCategoryItem", &FormulaListPanel::SelectCategoryItem);
    ops.Add("SelectCategoryWeapon", &FormulaListPanel::SelectCategoryWeapon);
    ops.Add("SelectCategoryArmor", &FormulaListPanel::SelectCategoryArmor);
    ops.Add("SelectCategoryCard", &FormulaListPanel::SelectCategoryCard);
}

void FormulaListPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkList;
    using ScreenTemplates::LinkObject;
    types.Register("FormulaListPanel", [](platform::SceneObject& o, const platform::Json& p,
                                          const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<FormulaListPanel>();
        LinkObject(o, p, "main", w->main);
        Link(o, p, "genderLabel", w->genderLabel);
        Link(o, p, "stuffItem", w->stuffItem);
        LinkList(o, p, "materialLabels", w->materialLabels);
        LinkList(o, p, "amountLabels", w->amountLabels);
        w->amountColor = ShopTemplates::ColorOf(p, "amountColor", w->amountColor);
        w->unenoughColor = ShopTemplates::ColorOf(p, "unenoughColor", w->unenoughColor);
        Link(o, p, "stuffSelector", w->stuffSelector);
        Link(o, p, "confirmButton", w->confirmButton);
        LinkObject(o, p, "categoryObject", w->categoryObject);
        Link(o, p, "categoryGrid", w->categoryGrid);
        LinkObject(o, p, "categoryMain", w->categoryMain);
        LinkObject(o, p, "categoryItem", w->categoryItem);
        LinkObject(o, p, "categoryWeapon", w->categoryWeapon);
        LinkObject(o, p, "categoryArmor", w->categoryArmor);
        LinkObject(o, p, "categoryCard", w->categoryCard);
        Link(o, p, "categoryLabel", w->categoryLabel);
        return platform::Success();
    });
    // The list is a plain BaseScrollView, but UpdateList casts its objects to FormulaStuffCard and
    // skips a recipe when the cast fails, so the objects it makes have to be such cards.
    types.Register("FormulaList", [](platform::SceneObject& o, const platform::Json& p,
                                     const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<BaseScrollView>();
        Link(o, p, "ScrollView", v->ScrollView);
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    types.Register("FormulaStuffCard", [](platform::SceneObject& o, const platform::Json& p,
                                          const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<FormulaStuffCard>();
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "categoryLabel", c->categoryLabel);
        LinkObject(o, p, "selectedObj", c->selectedObj);
        LinkObject(o, p, "unselectedObj", c->unselectedObj);
        return platform::Success();
    });
}
