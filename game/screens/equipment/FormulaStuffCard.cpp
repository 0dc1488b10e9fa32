/*
 * Fills one recipe cell and keeps its two looks in step with its selected flag. Opening resets the
 * card, stores the recipe, writes the labels and only then activates the object. A click runs the
 * stored callback before the card marks itself selected.
 */
#include "game/screens/equipment/FormulaStuffCard.h"

#include <string>

#include "game/data/player/DataType.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/services/Caption.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

namespace {

void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

}  // namespace

void FormulaStuffCard::Open(const PrescriptionData::PrescriptionDataInfo& PDI, ClickCallback callback) {
    // Resetting isSelected first makes the SelectCard call at the end of Setup draw a reused card
    // as unselected. Setup called alone keeps the current look.
    Clear();
    Setup(PDI, std::move(callback));
    Object().SetActive(true);
}

void FormulaStuffCard::Clear() {
    isSelected = false;
    clickCallback = nullptr;
    SetText(nameLabel, Caption::Get("none"));
    SetText(categoryLabel, "");
}

void FormulaStuffCard::Setup(const PrescriptionData::PrescriptionDataInfo& PDI, ClickCallback callback) {
    pdi_ = PDI;
    clickCallback = std::move(callback);
    SetText(nameLabel, Caption::GetDataName(PDI.id));
    std::string category;
    switch (SerialDataInfo::GetDataTypeByID(PDI.id)) {
    case ClientDataType::Weapon:
        // An id without a row leaves the category empty, as does a product that is neither weapon
        // nor armour, so the label is blanked and keeps no text of an earlier recipe.
        if (const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(PDI.id))
            category = Caption::GetWeaponType(row->type);
        break;
    case ClientDataType::Armor:
        if (const auto* row = ArmorData::GetInstance().GetArmorDataInfo(PDI.id))
            category = Caption::GetArmorType(row->type);
        break;
    default: break;
    }
    SetText(categoryLabel, category);
    SelectCard(isSelected);
}

bool FormulaStuffCard::SelectCard(bool selected) {
    isSelected = selected;
    if (platform::SceneObject* on = selectedObj.Get()) on->SetActive(selected);
    if (platform::SceneObject* off = unselectedObj.Get()) off->SetActive(!selected);
    return isSelected;
}

void FormulaStuffCard::OnButtonClick() {
    // The callback runs first, so a list that deselects cards in it, even this one, still ends
    // with this card selected.
    if (clickCallback) clickCallback(this);
    SelectCard(true);
}

void FormulaStuffCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &FormulaStuffCard::OnButtonClick);
}
