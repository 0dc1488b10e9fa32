#pragma once
// The crafting window: a row of material slots filled either by hand from its own backpack (items with
// an amount, weapons and armour pieces one each) or all at once from a recipe chosen in the recipe
// list. By hand the window predicts the recipe the slots match; the chosen or predicted recipe's product
// is previewed grey, the product of a successful craft in full colour. Crafting asks first (warning of
// rare weapon or armour materials), then sends the slots' contents in one "MakeStuffs"; the server
// decides what is made. It uses the room's message boxes and busy overlay.
//
//   window->Open(nullptr);                 // empty slots, hand mode
//   window->OpenSelectMaterial(0);         // slot 0's button: the backpack's material page
//   window->OpenFormulaListPanel();        // the recipe button
//   window->AskTransformStuffs();          // the craft button
//
// The class-wide picker state lives in the current engine and outlives the window between openings: the
// amount of each stuff lying in the slots (an item by its id in decimal, a weapon or armour piece by its
// uuid) and the user content of the slot being edited, which the material page reads.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/PrescriptionData.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/ScreenWindow.h"
#include "game/screens/equipment/ArmorObject.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/CardObject.h"
#include "game/screens/equipment/FormulaListPanel.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/WeaponObject.h"
#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class TransformStuffs : public ScreenWindow {
public:
    using Recipe = PrescriptionData::PrescriptionDataInfo;

    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<BackpackPanel> selector;
    platform::Handle<platform::SceneObject> mainObject;
    platform::Color amountColor = platform::Color::White();
    platform::Color unenoughColor{1, 0, 0, 1};
    std::vector<platform::Handle<UIItem>> materials;
    platform::Handle<platform::TextLabel> needGoldLabel;
    platform::Handle<platform::TextLabel> eventHintLabel;
    platform::Handle<platform::SceneObject> itemResultObject;
    platform::Handle<UIItem> itemResult;
    platform::Handle<platform::TextureImage> equipmentResultTex;
    platform::Handle<ModelViewer> equipmentResult;
    platform::Handle<WeaponObject> weaponResult;
    platform::Handle<ArmorObject> armorResult;
    platform::Handle<platform::SceneObject> cardResultObject;
    platform::Handle<CardObject> cardResult;
    platform::Handle<platform::PushButton> confirmButton;
    platform::Handle<FormulaListPanel> formulaListPanel;
    BackpackPanel::OpenTypes openTypes;
    std::optional<ClientData::Stuff> resultStuff;
    std::optional<Recipe> currentPDI;
    std::optional<Recipe> predictPDI;
    static constexpr auto CopyMembers() {
        using T = TransformStuffs;
        return std::tuple_cat(
            platform::CopyRemapped(&T::panel, &T::selector, &T::mainObject, &T::materials, &T::needGoldLabel,
                                   &T::eventHintLabel, &T::itemResultObject, &T::itemResult,
                                   &T::equipmentResultTex, &T::equipmentResult, &T::weaponResult,
                                   &T::armorResult, &T::cardResultObject, &T::cardResult, &T::confirmButton,
                                   &T::formulaListPanel),
            platform::CopyFresh(&T::openTypes, &T::resultStuff, &T::currentPDI, &T::predictPDI));
    }

    static std::map<std::string, int>& materialCount();
    // 0 for a stuff no slot holds.
    static int GetMaterialCount(const std::string& userContent);
    // The slot being edited; "" until a window opens ("-1" once it edits an empty slot).
    static std::string& selectMaterialUserContent();

    void Open(CloseCallback closeCallback);
    void OpenMain(const std::optional<Recipe>& PDI);
    void OpenSelectMaterial(int index);
    void SelectMaterialCallback(UIItem* item);
    void OpenFormulaListPanel();
    void AskTransformStuffs();
    void MakeStuffsCallback(const ServerResponseObject& response);
    void Close();
    std::vector<ClientData::Stuff> GetMaterials() const;
    const std::optional<Recipe>& FindPredictPrescriptionDataInfo();
    void UpdateResult();

    static void DeclareOperations(platform::OperationTable& ops);
    // Registers "TransformStuffs" and the recipe list's types.
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

protected:
    void WhenWoken() override;

private:
    UIItem* Slot(int index) const;
    void ShowFailure(const std::string& text);
    void AfterCraft(const std::optional<ClientData::Stuff>& made);
};
