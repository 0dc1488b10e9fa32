#pragma once
// The 3D preview: one subject (an avatar, a weapon, or an armour piece on a bare avatar) drawn by a camera
// of its own into a UI widget's rectangle or into a render texture shown by a UI texture. Every set-up
// moves the viewer's subject rig to a far-away anchor slot of its own (shared counter, 40001 slots), so
// viewers and scenes never see each other. Two drag handlers belong with it: a zoom and a turn.
//
//   auto* viewer = Scenes().CloneObject(*FileManager::LoadUI("ModelViewer"))->GetComponent<ModelViewer>();
//   viewer->SetupCamera(uiCamera, frameTexture);       // a UI texture: its own render texture
//   viewer->CreateAvatar(ClientData::AvatarGender::GIRL, 0, 0, 0);
//   viewer->SetupAvatar(0, 0, 0, 0, 0, "SWORD_001", 0, 0, 0);
//   viewer->Display(true);
#include <string>

#include "game/data/player/ClientDataRecords.h"
#include "game/fighters/avatar/AvatarController.h"
#include "platform/core/Math.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/RenderTexture.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/WidgetBase.h"

class ModelViewer : public platform::Component {
public:
    using Gender = ClientDataRecords::AvatarGender;
    static constexpr int kLastSlot = 40000;
    static constexpr int kSlotsPerRow = 200;

    platform::Handle<platform::Camera> camera;
    platform::Handle<AvatarController> avatarController;
    platform::Handle<platform::SceneObject> avatarObject;
    platform::Handle<platform::SceneObject> weaponObject;
    platform::Handle<platform::SceneObject> armorObject;
    platform::Handle<platform::TextureImage> texture;
    // The subject rig that goes to the anchor.
    platform::Handle<platform::SceneObject> anchorTrans;
    static constexpr auto CopyMembers() {
        using V = ModelViewer;
        return std::tuple_cat(platform::CopyRemapped(&V::camera, &V::avatarController, &V::avatarObject,
                                                     &V::weaponObject, &V::armorObject, &V::texture,
                                                     &V::anchorTrans),
                              platform::CopyFresh(&V::renderImage_));
    }

    // The next anchor slot of every viewer of the run.
    static int& count();
    // The local position of slot n.
    static platform::Vector3 AnchorOf(int slot);

    // The camera keeps to the widget's screen rectangle.
    void SetupCamera(platform::Camera* uiCam, platform::WidgetBase* uiFrame);
    // The camera renders into a texture of the widget's size, shown by it; the previous one is released.
    void SetupCamera(platform::Camera* uiCam, platform::TextureImage* uiFrame);
    void SetAnchor();
    void Display(bool b);

    void CreateAvatar(Gender gender, int EyesID, int HairID, int HairColor);
    void CreateAvatar(Gender gender, const std::string& HatName, const std::string& ClothName,
                      const std::string& HandsName, const std::string& BootsName, const std::string& LeggingsName,
                      int EyesID, int HairID, int HairColor, bool changeAvatarLayer, int layer);
    void CreateAvatar(const std::string& avatarJson, bool changeAvatarLayer, int layer);
    void SetupAvatar(int HatID, int ClothID, int HandsID, int BootsID, int LeggingsID, const std::string& WeaponName,
                     int EyesID, int HairID, int HairColor);
    void SetupWeapon(const std::string& WeaponName);
    void SetupArmor(Gender gender, AvatarController::AvatarPart type, int ArmorID, int AvatarPartID);
    void SetupDefaultAnimation(int gender, int weaponType, bool isReady);

    // Builds the new avatar from the map in display mode under the current avatar's parent and puts it
    // in the current one's place; null when none was made.
    AvatarController* ReplaceAvatar(const std::string& avatarJson);
    // The render texture of the texture form; null otherwise.
    const platform::RenderTexturePtr& RenderImage() const { return renderImage_; }

protected:
    void WhenDestroyed() override;

private:
    void ReleaseRenderImage();

    platform::RenderTexturePtr renderImage_;
};

// Drags along the target's depth axis: z from -5 to -2.5, rising to y 0.9 at the near end.
class OnDragMoveGameObject : public platform::Component {
public:
    platform::Handle<platform::SceneObject> TargetGameObject;
    float scale = 1;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&OnDragMoveGameObject::TargetGameObject); }

    void OnDrag(platform::Vector2 delta);
    static void DeclareOperations(platform::OperationTable& ops);
};

// Turns the target (by default the basic avatar as built) about its own up axis.
class OnDragRotateGameObject : public platform::Component {
public:
    platform::Handle<platform::SceneObject> TargetGameObject;
    float scale = 1;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&OnDragRotateGameObject::TargetGameObject); }

    void OnDrag(platform::Vector2 delta);
    static void DeclareOperations(platform::OperationTable& ops);
};
