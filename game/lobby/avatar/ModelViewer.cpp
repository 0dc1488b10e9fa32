/*
 * Builds, dresses and places the subject of a preview, and points the viewer's own camera at a
 * widget area or at a render texture. A camera set-up ends by moving the rig to the next slot of a
 * counter that viewers share. Avatar creation goes through ReplaceAvatar, which swaps the old
 * avatar for a new one and updates avatarController; SetupAvatar and SetupDefaultAnimation then
 * work on that handle, so they do nothing until an avatar exists. SetupWeapon shows a weapon and
 * hides the avatar, while SetupArmor builds, dresses and rehomes an avatar in one call. The two
 * drag components at the end move or turn a target object.
 */
#include "game/lobby/avatar/ModelViewer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/services/MiscUtilities.h"
#include "platform/core/Json.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

using platform::SceneObject;
using platform::Vector3;

namespace {

// Kept as a single instance by the engine, which is what makes the slot counter common to the
// viewers.
struct ViewerSlots {
    int count = 0;
};

// The avatar map's keys, with "0" for what is not given.
platform::Json LooksMap(int gender, int eyes, int hair, int hairColor) {
    // The values are written as text, numbers included, so gender 1 is stored as "1".
    platform::Json map = platform::Json::object();
    map["CB_Gender"] = std::to_string(gender);
    map["CB_Eyes"] = std::to_string(eyes);
    map["CB_Hair"] = std::to_string(hair);
    map["CB_HairColor"] = std::to_string(hairColor);
    for (const char* key : {"CB_Hat", "CB_Cloth", "CB_Leggings", "CB_Hands", "CB_Boots", "CB_Back", "CB_Extra",
                            "CB_Weapon"})
        map[key] = "0";
    return map;
}

// A text shorter than the prefix compares unequal, so an empty weapon name matches no prefix.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Gives the name of the shield that goes with a lance: "LANCE_003" becomes "SHIELD_003". The
// search resumes 6 characters on, the length of the inserted word, so replaced text is not scanned
// again.
std::string LanceToShield(std::string name) {
    for (size_t at = 0; (at = name.find("LANCE", at)) != std::string::npos; at += 6)
        name.replace(at, 5, "SHIELD");
    return name;
}

// Text that does not start with a number, or whose number overflows an int, leaves the 0 in place.
// Digits before other text still count, so "12ab" reads as 12.
int ReadInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// Returned by reference, so SetAnchor can advance the counter and a caller can set it.
int& ModelViewer::count() {
    return platform::Engine::Require().Single<ViewerSlots>().count;
}

// Slots fill a grid 200 wide with 1000 units between neighbours, starting at x -100000, y 100000
// and going down in y row by row. Slot 201 is column 1 of row 1, so it lies at (-99000, 99000,
// 100000).
Vector3 ModelViewer::AnchorOf(int slot) {
    return {static_cast<float>((slot % kSlotsPerRow) * 1000 - 100000),
            static_cast<float>(100000 - (slot / kSlotsPerRow) * 1000), 100000.0f};
}

// Uses the current slot first and advances afterwards, so the counter names the next free slot.
// The step happens even without a rig. After slot 40000 the count returns to 0, and from then on
// slots are used a second time.
void ModelViewer::SetAnchor() {
    if (SceneObject* rig = anchorTrans.Get()) rig->GetTransform().SetLocalPosition(AnchorOf(count()));
    int& next = count();
    next = next + 1 > kLastSlot ? 0 : next + 1;
}

// Without both arguments nothing changes and no slot is used up. A viewer that has no camera of
// its own still takes a slot.
void ModelViewer::SetupCamera(platform::Camera* uiCam, platform::WidgetBase* uiFrame) {
    platform::Camera* own = camera.Get();
    if (!uiCam || !uiFrame) return;
    if (own) {
        // A widget of zero height would divide by zero, so the aspect is then left as it was. A
        // 300 by 400 widget gives 0.75.
        if (uiFrame->Height() > 0) own->SetAspect(static_cast<float>(uiFrame->Width()) / uiFrame->Height());
        // Corners 0 and 2 are diagonal opposites. Their viewport positions in the UI camera become
        // the origin and size of this camera's rectangle, so it draws over the same part of the
        // screen as the widget.
        const auto corners = uiFrame->WorldCorners();
        const Vector3 bottomLeft = uiCam->WorldToViewportPoint(corners[0]);
        const Vector3 topRight = uiCam->WorldToViewportPoint(corners[2]);
        own->rect = {bottomLeft.x, bottomLeft.y, std::fabs(topRight.x - bottomLeft.x),
                     std::fabs(topRight.y - bottomLeft.y)};
    }
    SetAnchor();
}

void ModelViewer::SetupCamera(platform::Camera* uiCam, platform::TextureImage* uiFrame) {
    if (!uiCam || !uiFrame) return;
    texture = uiFrame->HandleOf<platform::TextureImage>();
    // Each set-up makes a new image; the one before is let go rather than kept for the run.
    ReleaseRenderImage();
    // The image is shared by this viewer, its camera and the widget, which is why
    // ReleaseRenderImage has to detach it from each of them.
    renderImage_ = std::make_shared<platform::RenderTexture>(uiFrame->Width(), uiFrame->Height(), 24);
    if (platform::Camera* own = camera.Get()) {
        if (uiFrame->Height() > 0) own->SetAspect(static_cast<float>(uiFrame->Width()) / uiFrame->Height());
        own->clearFlags = platform::CameraClear::SolidColor;
        own->targetTexture = renderImage_;
    }
    uiFrame->SetRenderImage(renderImage_);
    SetAnchor();
}

// Detaches the image from its users before releasing it, so that neither goes on using a released
// texture. The camera and the widget are cleared only if they still hold this very image; one
// assigned by someone else stays. Calling it again is harmless, as the pointer is null by then.
void ModelViewer::ReleaseRenderImage() {
    if (!renderImage_) return;
    if (platform::Camera* own = camera.Get(); own && own->targetTexture == renderImage_) own->targetTexture = nullptr;
    if (platform::TextureImage* shown = texture.Get(); shown && shown->RenderImage() == renderImage_)
        shown->SetRenderImage(nullptr);
    renderImage_->Release();
    renderImage_.reset();
}

// The widget is a separate object that can outlive the viewer, and its shared pointer would
// otherwise keep the image alive.
void ModelViewer::WhenDestroyed() {
    ReleaseRenderImage();
}

void ModelViewer::Display(bool b) {
    Object().SetActive(b);
}

// When creation fails the old avatar stays in place and avatarController is untouched. On success
// the old one is destroyed only after its placement has been copied.
AvatarController* ModelViewer::ReplaceAvatar(const std::string& avatarJson) {
    AvatarController* old = avatarController.Get();
    SceneObject* parent = nullptr;
    if (old) {
        // An old avatar without a parent leaves this null, so the new one is then created without
        // a parent too.
        if (platform::Transform* above = old->GetTransform().Parent()) parent = &above->Object();
    } else {
        // The first avatar goes under the avatar holder, or failing that the rig, or failing that
        // the viewer itself.
        parent = avatarObject ? avatarObject.Get() : anchorTrans ? anchorTrans.Get() : &Object();
    }
    SceneObject* made = AvatarController::CreateAvatar(avatarJson, parent, 0);
    if (!made) return nullptr;
    auto* fresh = made->GetComponent<AvatarController>();
    if (old) {
        platform::Transform& from = old->GetTransform();
        platform::Transform& to = made->GetTransform();
        to.SetLocalPosition(from.LocalPosition());
        to.SetLocalScale(from.LocalScale());
        to.SetLocalRotation(from.LocalRotation());
        platform::Scenes().Destroy(&old->Object());
    }
    // If the new object has no controller the handle is emptied, so later calls do not reach the
    // old avatar.
    avatarController = fresh ? fresh->HandleOf<AvatarController>() : platform::Handle<AvatarController>();
    return fresh;
}

// Clothes and weapon stay at "0" here. Unlike the other forms, this one leaves animation and
// blinking as creation set them.
void ModelViewer::CreateAvatar(Gender gender, int EyesID, int HairID, int HairColor) {
    ReplaceAvatar(platform::ToCompactText(LooksMap(static_cast<int>(gender), EyesID, HairID, HairColor)));
}

void ModelViewer::CreateAvatar(Gender gender, const std::string& HatName, const std::string& ClothName,
                               const std::string& HandsName, const std::string& BootsName,
                               const std::string& LeggingsName, int EyesID, int HairID, int HairColor,
                               bool changeAvatarLayer, int layer) {
    // Starts from the full map so that the keys not overwritten below, such as the weapon, still
    // hold "0".
    platform::Json map = LooksMap(static_cast<int>(gender), EyesID, HairID, HairColor);
    map["CB_Hat"] = HatName;
    map["CB_Cloth"] = ClothName;
    map["CB_Hands"] = HandsName;
    map["CB_Boots"] = BootsName;
    map["CB_Leggings"] = LeggingsName;
    CreateAvatar(platform::ToCompactText(map), changeAvatarLayer, layer);
}

// Both forms with a layer end here. The avatar is frozen in a still pose, and the layer is applied
// to the whole hierarchy because the camera's view of it depends on the layer of each object.
void ModelViewer::CreateAvatar(const std::string& avatarJson, bool changeAvatarLayer, int layer) {
    AvatarController* avatar = ReplaceAvatar(avatarJson);
    if (!avatar) return;
    avatar->StopAnimation();
    avatar->StopBlinkEye();
    if (changeAvatarLayer) avatar->Object().SetLayerRecursively(layer);
}

// Dresses the current avatar, so one must have been created first. An ID of 0, or one with no row
// in the armour table, leaves that part as it is.
void ModelViewer::SetupAvatar(int HatID, int ClothID, int HandsID, int BootsID, int LeggingsID,
                              const std::string& WeaponName, int EyesID, int HairID, int HairColor) {
    AvatarController* avatar = avatarController.Get();
    if (!avatar) return;
    const ArmorData& armor = ArmorData::GetInstance();
    for (int id : {HatID, ClothID, LeggingsID, HandsID, BootsID}) {
        if (id == 0) continue;
        if (const ArmorData::ArmorDataInfo* row = armor.Get(id))
            avatar->ChangeAvatarPart(row->prefabName, row->type, row->texPrefix);
    }
    avatar->ChangeWeapon(WeaponName, true);
    avatar->ChangeEyes(EyesID);
    avatar->ChangeHair(HairID, HairColor);
    // Two weapon kinds also fill the other hand: a dagger is doubled, with the copy turned to suit
    // that hand, and a lance gets its matching shield.
    if (StartsWith(WeaponName, "DAGGER")) {
        if (SceneObject* left = avatar->ChangeWeapon(WeaponName, false))
            left->GetTransform().SetLocalEulerAngles({0, 180, -90});
    } else if (StartsWith(WeaponName, "LANCE")) {
        avatar->ChangeWeapon(LanceToShield(WeaponName), false);
    }
    // Resetting the local transform discards the placement that ReplaceAvatar carried over from
    // the previous avatar.
    if (SceneObject* holder = avatarObject.Get()) {
        avatar->GetTransform().SetParent(&holder->GetTransform(), false);
        MiscUtilities::ResetLocalTransformation(avatar->Object());
    }
}

// Clears what was shown before, then shows the named weapon. An empty name only clears and leaves
// the avatar visible; an unknown name still hides the avatar, so nothing is shown.
void ModelViewer::SetupWeapon(const std::string& WeaponName) {
    SceneObject* holder = weaponObject.Get();
    if (!holder) return;
    for (const auto& child : holder->Children())
        platform::Scenes().Destroy(child.get());
    if (WeaponName.empty()) return;
    if (FileManager::TemplatePtr weapon = FileManager::LoadWeapon(WeaponName)) {
        SceneObject* copy = platform::Scenes().CloneObjectAsChild(*holder, *weapon);
        // The template's position and rotation are kept, but its scale is replaced by one.
        copy->GetTransform().SetLocalPosition(weapon->GetTransform().LocalPosition());
        copy->GetTransform().SetLocalRotation(weapon->GetTransform().LocalRotation());
        copy->GetTransform().SetLocalScale(Vector3::One());
        if (StartsWith(WeaponName, "LANCE")) {
            if (FileManager::TemplatePtr shield = FileManager::LoadWeapon(LanceToShield(WeaponName))) {
                // Lance and shield move 0.35 to either side of their template positions, so they
                // stand 0.7 further apart than placed by the templates alone.
                copy->GetTransform().SetLocalPosition(copy->GetTransform().LocalPosition() + Vector3{0.35f, 0, 0});
                SceneObject* second = platform::Scenes().CloneObjectAsChild(*holder, *shield);
                second->GetTransform().SetLocalPosition(shield->GetTransform().LocalPosition() +
                                                        Vector3{-0.35f, 0, 0});
                second->GetTransform().SetLocalRotation(shield->GetTransform().LocalRotation());
                second->GetTransform().SetLocalScale(Vector3::One());
            }
        }
    }
    if (AvatarController* avatar = avatarController.Get()) avatar->Object().SetActive(false);
}

// With the player's own gender, or BOTH, the avatar takes the player's face and hair, and BOTH is
// resolved to the player's gender. For the other gender the looks stay 0.
void ModelViewer::SetupArmor(Gender gender, AvatarController::AvatarPart type, int ArmorID, int AvatarPartID) {
    const ClientData& data = ClientData::instance();
    int eyes = 0, hair = 0, hairColor = 0;
    if (data.avatardata && (gender == Gender::BOTH || gender == data.avatardata->gender)) {
        eyes = ReadInt(data.avatardata->faceID);
        hair = ReadInt(data.avatardata->hairID);
        hairColor = ReadInt(data.avatardata->hairColorID);
        gender = data.avatardata->gender;
    }
    CreateAvatar(gender, eyes, hair, hairColor);
    // The chosen piece goes into its own argument position and the other parts get 0, so it is the
    // only armour put on. For HAIR it is AvatarPartID that matters, taking the place of the
    // player's hair.
    switch (type) {
        case AvatarController::HAT:
            SetupAvatar(ArmorID, 0, 0, 0, 0, "", eyes, hair, hairColor);
            break;
        case AvatarController::CLOTH:
            SetupAvatar(0, ArmorID, 0, 0, 0, "", eyes, hair, hairColor);
            break;
        case AvatarController::HANDS:
            SetupAvatar(0, 0, ArmorID, 0, 0, "", eyes, hair, hairColor);
            break;
        case AvatarController::BOOTS:
            SetupAvatar(0, 0, 0, ArmorID, 0, "", eyes, hair, hairColor);
            break;
        case AvatarController::LEGGINGS:
            SetupAvatar(0, 0, 0, 0, ArmorID, "", eyes, hair, hairColor);
            break;
        case AvatarController::BACK:
        case AvatarController::EXTRA:
            SetupAvatar(0, 0, 0, 0, 0, "", eyes, hair, hairColor);
            break;
        case AvatarController::HAIR:
            SetupAvatar(0, 0, 0, 0, 0, "", eyes, AvatarPartID, hairColor);
            break;
        default:
            break;
    }
    // This has to follow SetupAvatar, which moves the avatar under avatarObject whenever that
    // holder exists.
    AvatarController* avatar = avatarController.Get();
    SceneObject* holder = armorObject.Get();
    if (avatar && holder) {
        avatar->GetTransform().SetParent(&holder->GetTransform(), false);
        MiscUtilities::ResetLocalTransformation(avatar->Object());
    }
}

// Weapon types outside 1 to 5 leave the current animation running. Gender 1, type 3 and ready
// gives "PM_3_ready"; a gender other than 1 uses "PF".
void ModelViewer::SetupDefaultAnimation(int gender, int weaponType, bool isReady) {
    if (weaponType < 1 || weaponType > 5) return;
    AvatarController* avatar = avatarController.Get();
    if (!avatar) return;
    const std::string clip = std::string(gender == 1 ? "PM" : "PF") + "_" + std::to_string(weaponType) +
                             (isReady ? "_ready" : "_idle");
    avatar->LoadAnimation(clip);
    avatar->PlayAnimation(clip);
}

void OnDragMoveGameObject::OnDrag(platform::Vector2 delta) {
    SceneObject* target = TargetGameObject.Get();
    if (!target) return;
    platform::Transform& t = target->GetTransform();
    const Vector3 at = t.LocalPosition();
    float z = at.z - delta.y * scale;
    z = std::clamp(z, -5.0f, -2.5f);
    // Height follows depth linearly and replaces the old y: z -2.5 gives 0.9, and z -5 gives 2.5 *
    // -0.096 + 0.9 = 0.66.
    t.SetLocalPosition({at.x, (-2.5f - z) * -0.096f + 0.9f, z});
}

void OnDragMoveGameObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnDrag", &OnDragMoveGameObject::OnDrag);
}

// The target is looked up on the first drag that needs it, the girl's body before the boy's, and
// then kept. When that avatar is destroyed the handle empties, and the next drag searches again.
void OnDragRotateGameObject::OnDrag(platform::Vector2 delta) {
    if (!TargetGameObject) {
        SceneObject* found = platform::Scenes().Find(std::string(FileManager::kGirlBaseBody) + "(Clone)");
        if (!found) found = platform::Scenes().Find(std::string(FileManager::kBoyBaseBody) + "(Clone)");
        if (!found) return;
        TargetGameObject = found->GetHandle();
    }
    TargetGameObject->GetTransform().Rotate({0, delta.x * scale, 0});
}

void OnDragRotateGameObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnDrag", &OnDragRotateGameObject::OnDrag);
}
