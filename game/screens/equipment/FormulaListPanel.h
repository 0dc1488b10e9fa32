#pragma once
// The recipe list of the crafting window: the recipes of one product kind (item, weapon, armour, card),
// offered only for the kinds some recipe makes. Selecting a recipe shows its product, an armour
// product's gender and every material with the amount needed, coloured by whether the player owns
// enough; confirming hands the recipe to the crafting window, and only a recipe whose every material is
// owned in full can be confirmed.
//
//   list->Open([](const PrescriptionData::PrescriptionDataInfo& recipe) { ... },
//              [](FormulaListPanel*) { ... });
//   list->SelectCategory(ClientDataType::Weapon);   // the category buttons
//
// The category, the list and the selection stay while the panel is hidden; switching the category
// forgets the selection, so a confirm always hands over the recipe shown.
#include <functional>
#include <vector>

#include "game/data/player/DataType.h"
#include "game/data/tables/PrescriptionData.h"
#include "game/screens/equipment/FormulaStuffCard.h"
#include "game/screens/equipment/UIItem.h"
#include "game/services/ui/BaseScrollView.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
class SceneObject;
class TemplateComponents;
}  // namespace platform

class FormulaListPanel : public platform::Component {
public:
    using ConfirmCallback = std::function<void(const PrescriptionData::PrescriptionDataInfo&)>;
    using CancelCallback = std::function<void(FormulaListPanel*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::TextLabel> genderLabel;
    platform::Handle<UIItem> stuffItem;
    std::vector<platform::Handle<platform::TextLabel>> materialLabels;
    platform::Color amountColor = platform::Color::White();
    platform::Color unenoughColor{1, 0, 0, 1};
    std::vector<platform::Handle<platform::TextLabel>> amountLabels;
    platform::Handle<BaseScrollView> stuffSelector;
    platform::Handle<platform::PushButton> confirmButton;
    ConfirmCallback confirmCallback;
    CancelCallback cancelCallback;
    platform::Handle<platform::SceneObject> categoryObject;
    platform::Handle<platform::CellGrid> categoryGrid;
    platform::Handle<platform::SceneObject> categoryMain;
    platform::Handle<platform::SceneObject> categoryItem, categoryWeapon, categoryArmor, categoryCard;
    platform::Handle<platform::TextLabel> categoryLabel;
    platform::Handle<FormulaStuffCard> currentFormulaStuffCard;
    bool isInit = false;
    static constexpr auto CopyMembers() {
        using P = FormulaListPanel;
        return std::tuple_cat(
            platform::CopyRemapped(&P::main, &P::genderLabel, &P::stuffItem, &P::materialLabels, &P::amountLabels,
                                   &P::stuffSelector, &P::confirmButton, &P::categoryObject, &P::categoryGrid,
                                   &P::categoryMain, &P::categoryItem, &P::categoryWeapon, &P::categoryArmor,
                                   &P::categoryCard, &P::categoryLabel, &P::currentFormulaStuffCard),
            platform::CopyFresh(&P::confirmCallback, &P::cancelCallback, &P::isInit));
    }

    ClientDataType CategoryType() const { return categoryType_; }
    void SetCategoryType(ClientDataType value);

    void Open(ConfirmCallback confirm, CancelCallback cancel);
    void Init();
    void Refresh();
    void UpdateList();
    void SelectStuff(FormulaStuffCard* card);
    void SetupStuffInfo(const PrescriptionData::PrescriptionDataInfo& PDI);
    void ClearStuffInfo();
    void Confirm();
    void Cancel();
    void Close();
    void OpenCategory();
    void CloseCategory();
    void SelectCategory(ClientDataType categoryType);
    void SelectCategoryItem();
    void SelectCategoryWeapon();
    void SelectCategoryArmor();
    void SelectCategoryCard();

    static void DeclareOperations(platform::OperationTable& ops);
    // Registers "FormulaListPanel", "FormulaList" (its list view) and "FormulaStuffCard".
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    ClientDataType categoryType_ = ClientDataType::Item;
};
