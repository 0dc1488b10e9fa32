#pragma once
// What the weapon and the armour quality-up windows (WeaponQualityUp, ArmorQualityUp) hold and do alike:
// the target's 3D preview, its view at the next quality, a star row with the marker on the star the step
// would add, the gold of the step and the success rate of the materials placed in the window's slots. A
// slot opens the window's own backpack on the piece's material page, where the pick fills that slot. The
// confirm button asks and sends "UpgradeEquipment" of type "quality" with one item id per filled slot;
// after the reply and the refresh the window opens again for the piece with empty slots. Each window
// adds the fields of its own piece (its views and cached record) and its confirm question.
//
// Class-wide, in the current engine and apart for each window class: how many slots hold each material
// item (by the item id in decimal), which the material page subtracts from the owned amount. Empty, so
// every count 0, until a window opens; every Open empties it.
//
//   class WeaponQualityUp : public QualityUpWindow<WeaponQualityUp> { ... };
//   window->Open(weapon.uuid, [](WeaponQualityUp*) { /* the opener draws the piece again */ });
//   WeaponQualityUp::GetMaterialCount("10000001");   // slots holding that item
//
// The members are defined in QualityUpImpl.h and made once, in each window's source.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/equipment/UIItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TextureImage.h"

class BackpackPanel;
class ServerResponseObject;
// The backpack set-up of the slots (its type lives with the backpack, whose header includes this one).
struct QualityUpOpenTypes;

template <typename Self>
class QualityUpWindow : public platform::Component {
public:
    using CloseCallback = std::function<void(Self*)>;

    platform::Handle<platform::WidgetPanel> panel;
    // Made on first use as a child of the window.
    platform::Handle<BackpackPanel> selector;
    platform::Handle<platform::SceneObject> mainObject;
    platform::Handle<platform::SceneObject> targetModelViewerTrans;
    // Made on first use under targetModelViewerTrans.
    platform::Handle<ModelViewer> targetModelViewer;
    platform::Handle<platform::TextureImage> targetModelViewerTex;
    std::vector<platform::Handle<UIItem>> materials;
    std::vector<platform::Handle<platform::SceneObject>> qualityObjectList;
    platform::Handle<platform::SceneObject> qualityObject;
    platform::Handle<platform::CellGrid> qualityGrid;
    platform::Handle<platform::SceneObject> newQualityTrans;
    platform::Handle<platform::TextLabel> needGoldLabel;
    platform::Handle<platform::TextLabel> successRateLabel;
    platform::Handle<platform::SceneObject> infoObject;
    CloseCallback closeCallback;
    std::shared_ptr<QualityUpOpenTypes> openTypes;
    int maxMaterialAmount = 0;
    static constexpr auto CopyMembers() {
        using W = QualityUpWindow;
        return std::tuple_cat(
            platform::CopyRemapped(&W::panel, &W::mainObject, &W::targetModelViewerTrans,
                                   &W::targetModelViewerTex, &W::materials, &W::qualityObjectList,
                                   &W::qualityObject, &W::qualityGrid, &W::newQualityTrans, &W::needGoldLabel,
                                   &W::successRateLabel, &W::infoObject),
            platform::CopyFresh(&W::selector, &W::targetModelViewer, &W::closeCallback, &W::openTypes));
    }

    static std::map<std::string, int>& materialCount();
    // 0 for a material no slot holds.
    static int GetMaterialCount(const std::string& uid);

    void Open(const std::string& uid, CloseCallback _closeCallback);
    void OpenMain();
    int CalculateNeedGold();
    void OpenSelectMaterial(int index);
    void SelectMaterialCallback(UIItem* item);
    void OpenInformation();
    void CloseInformation();
    void UpgradeQualityEquipmentCallback(const ServerResponseObject& response);
    void Close();

protected:
    void WhenWoken() override;

private:
    Self& AsSelf() { return static_cast<Self&>(*this); }
};
