#pragma once
// One recipe in the recipe list: the product's name, its weapon or armour type, and a selected or
// unselected look. A click tells the list, then marks the card selected.
//
//   card->Open(recipe, [](FormulaStuffCard* clicked) { ... });
//   card->SelectCard(false);
#include <functional>
#include <optional>

#include "game/data/tables/PrescriptionData.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
class SceneObject;
}  // namespace platform

class FormulaStuffCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(FormulaStuffCard*)>;

    platform::Handle<platform::TextLabel> nameLabel, categoryLabel;
    platform::Handle<platform::SceneObject> selectedObj, unselectedObj;
    bool isSelected = false;
    ClickCallback clickCallback;
    static constexpr auto CopyMembers() {
        using C = FormulaStuffCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::nameLabel, &C::categoryLabel, &C::selectedObj,
                                                     &C::unselectedObj),
                              platform::CopyFresh(&C::clickCallback, &C::pdi_));
    }

    // The recipe shown; none before the first Setup.
    const std::optional<PrescriptionData::PrescriptionDataInfo>& PDI() const { return pdi_; }

    void Open(const PrescriptionData::PrescriptionDataInfo& PDI, ClickCallback callback);
    void Clear();
    void Setup(const PrescriptionData::PrescriptionDataInfo& PDI, ClickCallback callback);
    bool SelectCard(bool selected);
    void OnButtonClick();

    static void DeclareOperations(platform::OperationTable& ops);

private:
    std::optional<PrescriptionData::PrescriptionDataInfo> pdi_;
};
