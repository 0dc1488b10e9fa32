#pragma once
// The character model on the root of every avatar template: its skeleton map and skinned meshes, and the
// look changes made at run time. A part is swapped by taking the mesh of the same part from another
// template of the pack "avatar" and binding it to this skeleton by bone name; armour, eye and hair
// textures follow naming rules over asset names; the eyes blink on a timed cycle; clips play by name.
// The messages "Invaild AVATAR_HAT ID: " and "Invaild AVATAR_BACK ID: " keep their historic spelling.
//
//   auto* ac = model->GetComponent<AvatarController>();
//   ac->ChangeAvatarPart("PF_AVATAR_512", AvatarController::HAT, "101");
//   ac->ChangeEyes(7);                       // "FACE/PF_EYES_007_000", blinking again
//   ac->PlayAnimationOnce("PF_1_ready", false);
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Texture.h"

namespace platform {
class Animation;
class TemplateComponents;
}  // namespace platform

class AvatarController : public platform::Component {
public:
    // Body-part flags; an armour row's `type` holds one of them. The name in capitals finds the mesh.
    enum AvatarPart : int {
        HAT = 1,
        CLOTH = 2,
        LEGGINGS = 4,
        HANDS = 8,
        BOOTS = 16,
        BACK = 32,
        EXTRA = 64,
        HAIR = 128,
    };
    enum FacialExpress : int { READY = 0, SENTRY = 1, SKILL = 2, VICTORY = 3, DEAD = 4, Count = 5 };

    // Eye-texture suffix per FacialExpress value.
    static const std::vector<std::string>& EyesTextureNameList();
    // "HAT", "CLOTH", …; "" for a value that is no single part.
    static std::string PartName(int part);
    // Whether the type is one body part; otherwise a warning, and the row changes nothing.
    static bool IsSinglePart(int changePart, const std::string& newAvatarName);

    platform::Animation* animationComponent = nullptr;
    std::vector<platform::Handle<platform::SkinnedMeshDrawer>> skinnedMeshList;
    // The skeleton's root; set on the template by the name given in its description.
    platform::Handle<platform::SceneObject> rootBoneDummy;
    std::string rootBoneName = "Bip001";
    bool isInit = false;
    std::map<std::string, platform::Transform*> boneTransMap;
    std::string lastAnimation;
    float blendingTime = 0.075f;
    std::map<int, platform::TexturePtr> eyeBlinkTextureList;
    std::string cachedBlinkEyesID;
    bool isBlink = false;
    // Hand bones and the weapon copies last put into them.
    platform::Handle<platform::SceneObject> mRHandDummy, mLHandDummy;
    platform::Handle<platform::SceneObject> RightHandWeapon, LeftHandWeapon;
    // 0 female, 1 male: the clip prefix "PF" (any value but 1) or "PM".
    int Gender = 0;

    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            platform::CopyRemapped(&AvatarController::rootBoneDummy, &AvatarController::mRHandDummy,
                                   &AvatarController::mLHandDummy, &AvatarController::RightHandWeapon,
                                   &AvatarController::LeftHandWeapon),
            platform::CopyFresh(&AvatarController::animationComponent, &AvatarController::skinnedMeshList,
                                &AvatarController::isInit, &AvatarController::boneTransMap,
                                &AvatarController::isBlink, &AvatarController::blinkTask_));
    }

    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("CameraCutin", &AvatarController::CameraCutin);
    }

    // Lets object templates name the type "AvatarController" ({"rootBone": "Bip001", "gender": 1}).
    static void RegisterTemplateType(platform::TemplateComponents& types);

    void Init();
    void TraverseBoneTransform(platform::Transform& parentBone);
    platform::Transform* GetBoneTransformByName(const std::string& boneName);
    platform::SkinnedMeshDrawer* GetSkinnedMeshRenderer(std::string partName);
    platform::SkinnedMeshDrawer* GetSkinnedMeshByFullName(const std::string& name);
    static platform::Transform* SearchHierarchyForBone(platform::Transform& current, const std::string& name);

    void ChangeAvatarPart(const std::string& newAvatarName, int changePart, const std::string& textureID);
    void ChangeAvatarPart(AvatarController* newAC, int changePart, std::string partSubName,
                          const std::string& textureID);
    void ChangeAvatarPart(AvatarController* newAC, int changePart, const std::string& textureID);
    // Steps once per frame on whoever runs it; ends in the frame the swap is made.
    platform::Task ChangeAvatarPartAsync(std::string newAvatarName, int changePart, std::string textureID);
    void SwapSkinnedMesh(platform::SkinnedMeshDrawer* newSMR, int changePart,
                         const std::string& texturePath);
    static std::string ParseHatPartID(const std::string& partName, int partType);
    static std::string ParseBackPartID(const std::string& partName, int partType);

    void LoadAnimation(const std::string& AnimationName);
    void PlayAnimation(const std::string& name);
    void PlayAnimationOnce(const std::string& name, bool forceReset);
    void StopAnimation() {}
    const std::string& CurrentAnimationName() const { return lastAnimation; }
    const std::string& GetLastAnimationName() const { return lastAnimation; }
    float GetAnimationBlendingTime() const { return blendingTime; }

    void ChangeEyes(int eyesID);
    void ChangeFacialExpression(int facialType);
    void StartBlinkEye();
    void StopBlinkEye();
    platform::Task BlinkEye();
    void ChangeHair(int hairID, int hairColor);

    // Hand weapons. Uses of a model: 0 display, 2 lobby, any other value a battle fighter.
    static constexpr int kDisplayMode = 0;
    static constexpr int kLobbyMode = 2;
    platform::Transform* rightHandDummy();
    platform::Transform* leftHandDummy();
    // Empties the hand (its first child goes at the end of the frame) and puts a copy of the weapon
    // template in it; null for an empty or missing name.
    platform::SceneObject* ChangeWeapon(const std::string& newWeaponName, bool isRight);
    platform::Task ChangeWeaponAsync(std::string newWeaponName, bool isRight);
    // Equips both hands as the weapon kind of table id `id` needs, then loads its class clips.
    static void ChangeWeapon(int id, AvatarController* AC, int mode);
    static platform::Task ChangeWeaponAsync(int id, platform::Handle<AvatarController> AC, int mode);
    void LoadClassAnimation(int classType, int mode);
    void PlayClassIdle(int classType);
    // "PM" for Gender 1, else "PF".
    std::string ClipPrefix() const { return Gender == 1 ? "PM" : "PF"; }

    // A model from the avatar map (its texts under "CB_" keys), made a child of `parent` and dressed at
    // once; null, with a warning, when the map cannot be read.
    static platform::SceneObject* CreateAvatar(const std::string& json, platform::SceneObject* parent,
                                               int mode);
    // An undressed base body of that gender at the scene root; null for a gender without one.
    static platform::SceneObject* LoadBasicAvatar(int gender, int mode);
    // Dresses the model part by part over at least seven frames; a map that cannot be read changes nothing.
    static platform::Task SetAvatar(platform::Handle<AvatarController> AC, std::string json, int mode);

    // A clip event: shows the named skill cut-in camera on a fighter's model.
    void CameraCutin(const std::string& cameraName);

protected:
    void WhenWoken() override;
    void Start() override;

private:
    struct Look;
    static std::optional<Look> ReadLook(const std::string& json);
    static platform::SceneObject* CopyBaseBody(int gender, int mode, platform::SceneObject* parent);
    platform::Transform* HandBone(platform::Handle<platform::SceneObject>& cache, const char* name);
    platform::SceneObject* PlaceWeapon(const platform::SceneObject& weaponTemplate, bool isRight);
    platform::SkinnedMeshDrawer* EyeMesh();
    void SetEyeTexture(platform::TexturePtr texture);
    // The template of an item: hats and backs share theirs; "" for a name the rule cannot read.
    static std::string PartTemplateName(const std::string& newAvatarName, int changePart);
    void SwapFromTemplate(const platform::SceneObject& model, const std::string& templateName,
                          const std::string& newAvatarName, int changePart, const std::string& textureID);
    static std::string ParseNumberedPart(const std::string& partName, int partType, int ownType, int base,
                                         const char* message);

    platform::TaskHandle blinkTask_;
};
