#pragma once
// What the weapon view and the armour view share: the drawing of one owned piece (icon cell, 3D preview,
// name with the " +" enhancement suffix, category, rarity frame, description, enhancement label, quality
// stars, passive rows greyed below their quality settings, lock marks) and the lock toggle, which asks
// the game server to flip the piece's lock and flips it here only when the reply names the piece.
// The twins (WeaponObject, ArmorObject) give the record, its table row and their own stat labels.
//
//   view->Setup(weapon.uuid);
//   view->UpdateOriginWeaponData(true);
//   view->ChangeLock();        // bound to the lock toggle in the template
#include <memory>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/player/DataType.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/equipment/UIItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class EquipmentObject : public platform::Component {
public:
    platform::Handle<UIItem> iconObject;
    // Made on the first draw from the UI template "ModelViewer" under the frame's object.
    platform::Handle<ModelViewer> modelViewer;
    // The preview renders into it; without it there is no preview.
    platform::Handle<platform::TextureImage> modelFrame;
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::TextLabel> categoryLabel;
    platform::Handle<platform::AtlasImage> rareSprite;
    platform::Handle<platform::TextLabel> makeByLabel;
    platform::Handle<platform::TextLabel> infoLabel;
    platform::Handle<platform::TextLabel> enhancementLabel;
    // The stars made so far from `qualityObject` under `qualityGrid`.
    std::vector<platform::Handle<platform::SceneObject>> qualityObjectList;
    platform::Handle<platform::SceneObject> qualityObject;
    platform::Handle<platform::CellGrid> qualityGrid;
    platform::Handle<platform::SceneObject> pskill1Object, pskill2Object, pskill3Object;
    platform::Handle<platform::TextLabel> pskill1NameLabel, pskill1InfoLabel, pskill2NameLabel, pskill2InfoLabel,
        pskill3NameLabel, pskill3InfoLabel;
    platform::Handle<platform::TextLabel> nonePassiveSkillLabel;
    platform::Handle<platform::CellGrid> passiveSkillGrid;
    platform::Handle<platform::SceneObject> LockOnObject, LockOffObject;
    static constexpr auto CopyMembers() {
        using E = EquipmentObject;
        return platform::CopyRemapped(
            &E::iconObject, &E::modelViewer, &E::modelFrame, &E::nameLabel, &E::categoryLabel, &E::rareSprite,
            &E::makeByLabel, &E::infoLabel, &E::enhancementLabel, &E::qualityObjectList, &E::qualityObject,
            &E::qualityGrid, &E::pskill1Object, &E::pskill2Object, &E::pskill3Object, &E::pskill1NameLabel,
            &E::pskill1InfoLabel, &E::pskill2NameLabel, &E::pskill2InfoLabel, &E::pskill3NameLabel,
            &E::pskill3InfoLabel, &E::nonePassiveSkillLabel, &E::passiveSkillGrid, &E::LockOnObject,
            &E::LockOffObject);
    }

    // Shows or hides the preview, when there is one.
    void DisplayModelViewer(bool show);
    // Asks the server to flip the origin record's lock; nothing without a record or outside the lobby.
    void ChangeLock();
    void LockStuffsCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    // What one draw needs of the twin: the record, and whether its table row exists.
    virtual const ClientDataRecords::OwnedEquipment* Origin() const = 0;
    // Flips the origin record's lock here and in the player's cache, then binds and draws it again.
    virtual void AfterLockFlipped() = 0;
    virtual const char* LockFailedCaption() const = 0;

    // Draws one record of the twin's kind; `d` carries what differs.
    struct Drawn {
        const ClientDataRecords::OwnedEquipment* record = nullptr;
        ClientDataType kind = ClientDataType::Unknown;
        int rare = 0;
        int qualityMax = 0;
        std::string name;
        std::string category;
        std::string info;
        int pskill[3] = {0, 0, 0};
        const char* passiveSettings[3] = {nullptr, nullptr, nullptr};
    };
    void DrawShared(const Drawn& d, bool showHideStar);
    // Makes the preview on first need and sets the camera up; null without a frame or template.
    ModelViewer* PreparePreview();

    // Binds the template's shared parts by their member names.
    static void LinkShared(platform::SceneObject& object, const platform::Json& properties, EquipmentObject& view);
};
