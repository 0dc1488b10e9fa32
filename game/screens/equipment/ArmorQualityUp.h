#pragma once
// The armour quality-up window (the weapon twin is WeaponQualityUp; the steps they share are in
// QualityUpImpl.h): the target's 3D preview, its view at the next quality, a star row with the marker on
// the star the step would add, the gold of the step and the success rate of the materials placed in the
// window's slots. A slot opens the window's own backpack on the armour material page, where the pick
// fills that slot. The confirm button asks and sends "UpgradeEquipment" of type "quality" with one item id
// per filled slot; after the reply and the refresh the window opens again for the piece with empty slots.
//
// Class-wide, in the current engine: how many slots hold each material item (by the item id in decimal),
// which the material page subtracts from the owned amount. Empty, so every count 0, until a window opens;
// every Open empties it.
//
//   window->Open(armor.uuid, [](ArmorQualityUp*) { /* the opener draws the piece again */ });
//   ArmorQualityUp::GetMaterialCount("10000001");   // slots holding that item
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/ArmorObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITexture.h"

namespace platform {
class OperationTable;
}  // namespace platform

class BackpackPanel;
class ServerResponseObject;
// The backpack set-up of the slots (its type lives with the backpack, whose header includes this one).
struct QualityUpOpenTypes;

class ArmorQualityUp : public platform::Component {
public:
    using CloseCallback = std::function<void(ArmorQualityUp*)>;

    platform::Handle<platform::UIPanel> panel;
    // Made on first use as a child of the window.
    platform::Handle<BackpackPanel> selector;
    platform::Handle<platform::SceneObject> mainObject;
    platform::Handle<platform::SceneObject> targetModelViewerTrans;
    // Made on first use under targetModelViewerTrans.
    platform::Handle<ModelViewer> targetModelViewer;
    platform::Handle<platform::UITexture> targetModelViewerTex;
    platform::Handle<ArmorObject> targetArmorObject;
    std::vector<platform::Handle<UIItem>> materials;
    std::vector<platform::Handle<platform::SceneObject>> qualityObjectList;
    platform::Handle<platform::SceneObject> qualityObject;
    platform::Handle<platform::UIGrid> qualityGrid;
    platform::Handle<platform::SceneObject> newQualityTrans;
    platform::Handle<platform::UILabel> needGoldLabel;
    platform::Handle<platform::UILabel> successRateLabel;
    platform::Handle<platform::SceneObject> infoObject;
    platform::Handle<ArmorObject> originArmor;
    platform::Handle<ArmorObject> newArmor;
    // The target as the player's cache held it at the last Open; none when the uuid is not the player's.
    std::optional<ClientDataRecords::Armor> targetArmorData;
    CloseCallback closeCallback;
    std::shared_ptr<QualityUpOpenTypes> openTypes;
    int maxMaterialAmount = 0;
    static constexpr auto CopyMembers() {
        using W = ArmorQualityUp;
        return std::tuple_cat(
            platform::CopyRemapped(&W::panel, &W::mainObject, &W::targetModelViewerTrans, &W::targetModelViewerTex,
                                   &W::targetArmorObject, &W::materials, &W::qualityObjectList, &W::qualityObject,
                                   &W::qualityGrid, &W::newQualityTrans, &W::needGoldLabel, &W::successRateLabel,
                                   &W::infoObject, &W::originArmor, &W::newArmor),
            platform::CopyFresh(&W::selector, &W::targetModelViewer, &W::closeCallback, &W::openTypes));
    }

    static std::map<std::string, int>& materialCount();
    // 0 for a material no slot holds.
    static int GetMaterialCount(const std::string& uid);

    void Open(const std::string& armorUID, CloseCallback _closeCallback);
    void OpenMain();
    int CalculateNeedGold();
    void OpenSelectMaterial(int index);
    void SelectMaterialCallback(UIItem* item);
    void OpenInformation();
    void CloseInformation();
    void AskArmorQualityUp();
    void UpgradeQualityEquipmentCallback(const ServerResponseObject& response);
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void Awake() override;
};
