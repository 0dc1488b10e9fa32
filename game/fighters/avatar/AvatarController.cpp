/*
 * Dresses a character model with meshes taken from other templates and runs its animations, eyes,
 * hair and cut-in cameras. Init gathers the active skinned meshes and a map from bone names to
 * transforms, and nearly everything else searches these two. A part change goes from item name to
 * template name, loads the template, finds the matching mesh there and ends in SwapSkinnedMesh,
 * which binds it to this model's own bones. Eyes and hair keep no separate record of what is worn:
 * the current texture or mesh name is split at underscores and the next asset name is built from
 * the pieces. Blinking is one task that has to be stopped before another eye texture is set.
 */
#include "game/fighters/avatar/AvatarController.h"

#include <cstdio>

#include "game/data/assets/FileManager.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DetectActorState.h"
#include "game/services/fx/CameraPath.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"

using platform::SkinnedMeshDrawer;
using platform::Transform;

namespace {

constexpr const char* kArenaSuffix = "_Arena";

// The size test has to come first, because the subtraction would wrap around for a text shorter
// than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// 7 becomes 007, while 1234 keeps its four digits. The buffer holds any 32-bit value, sign
// included.
std::string ThreeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// Climbs from the object to root and asks for each one's own flag, root included. Parents above
// root are not looked at, so a model under a hidden parent still counts as active.
bool ActiveBelow(const platform::SceneObject& object, const platform::SceneObject& root) {
    for (const platform::SceneObject* o = &object; o; o = o == &root ? nullptr : o->Parent())
        if (!o->ActiveSelf()) return false;
    return true;
}

// Gives empty text for a missing material or texture, which callers then treat like a name with
// too few fields.
std::string TextureName(platform::Material* material) {
    if (!material) return {};
    platform::TexturePtr texture = material->mainTexture();
    return texture ? texture->name : std::string();
}

}  // namespace

// Indexed by the expression number in ChangeFacialExpression, so the list needs an entry for every
// value below Count and its order must match those values.
const std::vector<std::string>& AvatarController::EyesTextureNameList() {
    static const std::vector<std::string> names = {"_000", "_001", "_002", "_003", "_004"};
    return names;
}

// The text is searched for inside mesh names, so it has to agree with how the models name their
// parts. A value that is no single listed part gives empty text, which IsSinglePart relies on.
std::string AvatarController::PartName(int part) {
    switch (part) {
        case HAT:
            return "HAT";
        case CLOTH:
            return "CLOTH";
        case LEGGINGS:
            return "LEGGINGS";
        case HANDS:
            return "HANDS";
        case BOOTS:
            return "BOOTS";
        case BACK:
            return "BACK";
        case EXTRA:
            return "EXTRA";
        case HAIR:
            return "HAIR";
        default:
            return {};
    }
}

// Lets a template describe this component as data. A property that is absent keeps the member's
// default, while one of the wrong kind fails with a message.
void AvatarController::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("AvatarController",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       // Added before the properties are checked, so the object keeps the
                       // component even when a failure is returned.
                       auto* ac = object.AddComponent<AvatarController>();
                       if (auto bone = properties.find("rootBone"); bone != properties.end()) {
                           if (!bone->is_string())
                               return platform::Status::Failure("rootBone: expected text");
                           ac->rootBoneName = bone->get<std::string>();
                       }
                       if (auto gender = properties.find("gender"); gender != properties.end()) {
                           if (!gender->is_number_integer())
                               return platform::Status::Failure("gender: expected integer");
                           ac->Gender = gender->get<int>();
                       }
                       return platform::Success();
                   });
}

void AvatarController::WhenWoken() {
    Init();
}

// Runs over handles, so a mesh destroyed since Init is skipped. The model casts shadows but does
// not receive them.
void AvatarController::Start() {
    for (auto& mesh : skinnedMeshList)
        if (SkinnedMeshDrawer* smr = mesh.Get()) {
            smr->shadowCastingMode = platform::ShadowMode::On;
            smr->receiveShadows = false;
        }
}

// Can run again to pick up a changed model: both collections are rebuilt from scratch, while a
// root bone that is already set is kept. The lookups call it themselves when it has not run yet,
// as can be the case for a template.
void AvatarController::Init() {
    skinnedMeshList.clear();
    // By the objects' own flags, so that a template (which is in no scene) collects the same meshes.
    for (SkinnedMeshDrawer* smr : Object().GetComponentsInChildren<SkinnedMeshDrawer>(true))
        if (ActiveBelow(smr->Object(), Object()))
            skinnedMeshList.push_back(smr->HandleOf<SkinnedMeshDrawer>());
    if (!rootBoneDummy && !rootBoneName.empty())
        if (Transform* root = SearchHierarchyForBone(GetTransform(), rootBoneName))
            rootBoneDummy = root->Object().GetHandle();
    // The map stores plain pointers, so it has to be refilled after bones are replaced or
    // destroyed. Without a root bone it stays empty until GetBoneTransformByName fills it from the
    // whole model.
    boneTransMap.clear();
    if (rootBoneDummy) TraverseBoneTransform(rootBoneDummy->GetTransform());
    animationComponent = Object().GetComponent<platform::Animation>();
    isInit = true;
}

// Parents are entered before their children, and emplace keeps an existing entry, so of two bones
// with the same name the first one met wins.
void AvatarController::TraverseBoneTransform(Transform& parentBone) {
    boneTransMap.emplace(parentBone.Object().Name(), &parentBone);
    for (int i = 0; i < parentBone.ChildCount(); ++i)
        TraverseBoneTransform(*parentBone.GetChild(i));
}

// Does not return null: an unknown name gives the root bone, or the model's own transform when
// there is none. Callers that must know whether the bone exists cannot tell from the result.
Transform* AvatarController::GetBoneTransformByName(const std::string& boneName) {
    if (boneTransMap.empty()) TraverseBoneTransform(GetTransform());
    if (auto it = boneTransMap.find(boneName); it != boneTransMap.end()) return it->second;
    return rootBoneDummy ? &rootBoneDummy->GetTransform() : &GetTransform();
}

// Returns the first listed mesh whose object name contains partName, so the collecting order
// decides when several match. For an exact match there is GetSkinnedMeshByFullName.
SkinnedMeshDrawer* AvatarController::GetSkinnedMeshRenderer(std::string partName) {
    if (!isInit) Init();
    // CLOTH_Arena is searched as CLOTH, so an arena variant finds the ordinary part.
    if (EndsWith(partName, kArenaSuffix)) partName = platform::ReplaceAll(partName, kArenaSuffix, "");
    for (auto& mesh : skinnedMeshList)
        if (SkinnedMeshDrawer* smr = mesh.Get();
            smr && smr->Object().Name().find(partName) != std::string::npos)
            return smr;
    return nullptr;
}

SkinnedMeshDrawer* AvatarController::GetSkinnedMeshByFullName(const std::string& name) {
    if (!isInit) Init();
    for (auto& mesh : skinnedMeshList)
        if (SkinnedMeshDrawer* smr = mesh.Get(); smr && smr->Object().Name() == name) return smr;
    return nullptr;
}

// Depth first and including the starting transform itself; null means that no object in the whole
// subtree has the name.
Transform* AvatarController::SearchHierarchyForBone(Transform& current, const std::string& name) {
    if (current.Object().Name() == name) return &current;
    for (int i = 0; i < current.ChildCount(); ++i)
        if (Transform* found = SearchHierarchyForBone(*current.GetChild(i), name)) return found;
    return nullptr;
}

std::string AvatarController::ParseNumberedPart(const std::string& partName, int partType, int ownType,
                                                int base, const char* message) {
    // A 10-character prefix, then the three-digit part number.
    int32_t n = 0;
    // The order matters: substr throws when its start lies beyond the end, so the length is tested
    // first. The digit test turns away signs and spaces before the number is parsed.
    bool numbered = partName.size() >= 13 &&
                    partName.substr(10, 3).find_first_not_of("0123456789") == std::string::npos &&
                    platform::ParseInt32(partName.substr(10, 3), n);
    if (!numbered) {
        platform::Log::Warning(message + partName);
        return {};
    }
    std::string prefix = partName.substr(0, 10);
    // Ten items share one template. With base 500, number 523 gives (523 - 500) / 10 + 500 = 502,
    // and 501 to 509 give 500. Text after the number is dropped.
    if (n > base && n != 999) return prefix + std::to_string((n - base) / 10 + base);
    // Reached by numbers up to the base and by 999, which name their template directly and keep
    // the full name. For a part of another type the base template is used, with a warning.
    if (partType == ownType) return partName;
    platform::Log::Warning(message + partName);
    return prefix + std::to_string(base);
}

std::string AvatarController::ParseHatPartID(const std::string& partName, int partType) {
    return ParseNumberedPart(partName, partType, HAT, 500, "Invaild AVATAR_HAT ID: ");
}

std::string AvatarController::ParseBackPartID(const std::string& partName, int partType) {
    return ParseNumberedPart(partName, partType, BACK, 800, "Invaild AVATAR_BACK ID: ");
}

// Hats and backs are mapped to a shared template, and the other parts have a template of their own
// name. Empty text means the item name could not be read, and callers stop there.
std::string AvatarController::PartTemplateName(const std::string& newAvatarName, int changePart) {
    if (changePart == HAT) return ParseHatPartID(newAvatarName, changePart);
    if (changePart == BACK) return ParseBackPartID(newAvatarName, changePart);
    return newAvatarName;
}

void AvatarController::SwapFromTemplate(const platform::SceneObject& model, const std::string& templateName,
                                        const std::string& newAvatarName, int changePart,
                                        const std::string& textureID) {
    // The component is read from the template itself, without making a copy of it in the scene.
    // Its mesh lookup runs Init there if that has not happened yet.
    auto* newAC = model.GetComponent<AvatarController>();
    if (!newAC) {
        platform::Log::Error("No AvatarController in Prefab : " + templateName);
        return;
    }
    // A hat or back item picks its own mesh inside the template it shares.
    if (changePart == HAT || changePart == BACK)
        ChangeAvatarPart(newAC, changePart, newAvatarName, textureID);
    else
        ChangeAvatarPart(newAC, changePart, textureID);
}

// A part type of several flags or none has no mesh name: a lookup by "" would match the first mesh.
bool AvatarController::IsSinglePart(int changePart, const std::string& newAvatarName) {
    // Tested before anything is loaded, so an unusable part type costs no asset load.
    if (!PartName(changePart).empty()) return true;
    platform::Log::Warning("Armour part type " + std::to_string(changePart) +
                           " names no single body part; " + newAvatarName + " is not worn");
    return false;
}

// Loads the template at once, within the call. Every way out before the swap leaves the part worn
// so far in place.
void AvatarController::ChangeAvatarPart(const std::string& newAvatarName, int changePart,
                                        const std::string& textureID) {
    if (newAvatarName.empty() || !IsSinglePart(changePart, newAvatarName)) return;
    std::string templateName = PartTemplateName(newAvatarName, changePart);
    if (templateName.empty()) return;
    if (FileManager::TemplatePtr model = FileManager::LoadAvatar(templateName))
        SwapFromTemplate(*model, templateName, newAvatarName, changePart, textureID);
}

// Finds one mesh among several in a shared template by putting the part name into the item name:
// for a hat, A1_AVATAR_512 is searched as A1_HAT_512.
void AvatarController::ChangeAvatarPart(AvatarController* newAC, int changePart, std::string partSubName,
                                        const std::string& textureID) {
    if (!newAC) return;
    SkinnedMeshDrawer* mesh =
        newAC->GetSkinnedMeshRenderer(platform::ReplaceAll(partSubName, "AVATAR", PartName(changePart)));
    SwapSkinnedMesh(mesh, changePart, textureID);
}

// For templates with one mesh per part, where the part name alone is enough to find it.
void AvatarController::ChangeAvatarPart(AvatarController* newAC, int changePart,
                                        const std::string& textureID) {
    if (!newAC) return;
    SwapSkinnedMesh(newAC->GetSkinnedMeshRenderer(PartName(changePart)), changePart, textureID);
}

// Takes its texts by value, because the coroutine goes on after the caller's own strings may be
// gone.
platform::Task AvatarController::ChangeAvatarPartAsync(std::string newAvatarName, int changePart,
                                                       std::string textureID) {
    // A caller on another object may outlive this model.
    platform::Handle<AvatarController> self = HandleOf<AvatarController>();
    if (newAvatarName.empty() || !IsSinglePart(changePart, newAvatarName)) co_return;
    std::string templateName = PartTemplateName(newAvatarName, changePart);
    if (templateName.empty()) co_return;
    platform::AssetLoadOperationPtr load = FileManager::LoadAvatarAsync(templateName);
    if (!load) co_return;
    co_await platform::PendingOperationPtr(load);
    // Must stay ahead of any use of members: the model may have been destroyed during the load,
    // and SwapFromTemplate works on this object.
    if (!self) co_return;
    // The shared pointer keeps the template alive while its mesh data is being copied.
    if (std::shared_ptr<platform::SceneObject> model = load->GetAsset<platform::SceneObject>())
        SwapFromTemplate(*model, templateName, newAvatarName, changePart, textureID);
}

// The model's own drawer object stays and only its contents are exchanged, so the handles in
// skinnedMeshList and the object's name remain valid for the next swap. If either drawer is
// missing nothing is changed.
void AvatarController::SwapSkinnedMesh(SkinnedMeshDrawer* newSMR, int changePart,
                                       const std::string& texturePath) {
    if (PartName(changePart).empty()) return;
    SkinnedMeshDrawer* target = GetSkinnedMeshRenderer(PartName(changePart));
    if (!target || !newSMR) return;
    // Skin weights refer to bones by position, so this list has to follow the order of boneNames
    // exactly.
    std::vector<Transform*> bones;
    bones.reserve(newSMR->boneNames.size());
    for (const std::string& bone : newSMR->boneNames) {
        auto it = boneTransMap.find(bone);
        if (it == boneTransMap.end()) {
            platform::Log::Warning("Bone information do not define : " + bone);
            // The empty entry holds the place of the unknown bone; leaving it out would shift all
            // later ones onto wrong bones.
            bones.push_back(nullptr);
        } else {
            bones.push_back(it->second);
        }
    }
    target->sharedMesh = newSMR->sharedMesh;
    target->boneNames = newSMR->boneNames;
    target->rootBoneName = newSMR->rootBoneName;
    std::vector<platform::MaterialPtr> materials;
    materials.reserve(newSMR->SharedMaterials().size());
    // Each material is copied, so setting an armour texture below does not recolour the template
    // or others wearing the same item. An empty slot stays empty to keep the numbering.
    for (const platform::MaterialPtr& m : newSMR->SharedMaterials())
        materials.push_back(m ? std::make_shared<platform::Material>(*m) : nullptr);
    target->SetSharedMaterials(std::move(materials));
    target->SetBones(bones);
    auto root = boneTransMap.find(newSMR->rootBoneName);
    // The root bone, too, is looked up in this model's skeleton; the template's own transform
    // would not move with the character.
    target->SetRootBone(root == boneTransMap.end() ? nullptr : root->second);
    // Without a texture path the item keeps the texture that came with the copied materials.
    if (texturePath.empty()) return;
    if (platform::TexturePtr texture = FileManager::Load3DTexture("armor/" + texturePath))
        if (platform::Material* material = target->GetMaterial()) material->SetMainTexture(texture);
}

// The clip is added under the name it was loaded by, so the play methods can use that same name.
void AvatarController::LoadAnimation(const std::string& AnimationName) {
    platform::AnimationClipDataPtr clip = FileManager::LoadAnimation(AnimationName);
    if (clip && animationComponent) animationComponent->AddClip(clip, AnimationName);
}

void AvatarController::PlayAnimation(const std::string& name) {
    // Recorded even without an animation component, so the last requested name can be read in
    // either case.
    lastAnimation = name;
    if (animationComponent) animationComponent->Play(name);
}

// Made for callers that ask for the same animation repeatedly: a new name is blended in over
// blendingTime, a repeated one is left running, or restarted from the beginning with forceReset.
void AvatarController::PlayAnimationOnce(const std::string& name, bool forceReset) {
    if (name != lastAnimation) {
        lastAnimation = name;
        if (animationComponent) animationComponent->CrossFade(name, blendingTime);
    } else if (forceReset && animationComponent) {
        animationComponent->Rewind();
    }
}

SkinnedMeshDrawer* AvatarController::EyeMesh() {
    return GetSkinnedMeshRenderer("EYES");
}

// A null texture is ignored, so a failed load leaves the current eyes as they are.
void AvatarController::SetEyeTexture(platform::TexturePtr texture) {
    SkinnedMeshDrawer* eyes = EyeMesh();
    if (!eyes || !texture) return;
    if (platform::Material* material = eyes->GetMaterial()) material->SetMainTexture(std::move(texture));
}

// Keeps the first two fields of the current texture name and replaces the eye number: from
// A_EYES_001_000, id 7 leads to FACE/A_EYES_007_000.
void AvatarController::ChangeEyes(int eyesID) {
    SkinnedMeshDrawer* eyes = EyeMesh();
    std::vector<std::string> fields =
        platform::SplitText(TextureName(eyes ? eyes->GetMaterial() : nullptr), '_');
    if (!eyes || fields.size() < 3) {
        platform::Log::Warning("ChangeEyes: no eye texture named by the eye rule on " + Object().Name());
        return;
    }
    // Has to come before the new texture is set, because stopping puts the first blink texture of
    // the old eyes back.
    StopBlinkEye();
    SetEyeTexture(FileManager::Load3DTexture("FACE/" + fields[0] + "_" + fields[1] + "_" +
                                             ThreeDigits(eyesID) + "_000"));
    // Reads the name of the texture just set, and so notices the new eye number and loads the
    // matching blink textures.
    StartBlinkEye();
}

void AvatarController::StartBlinkEye() {
    // Keeps a second call from starting another task beside the running one.
    if (isBlink) return;
    isBlink = true;
    SkinnedMeshDrawer* eyes = EyeMesh();
    std::string current = TextureName(eyes ? eyes->GetMaterial() : nullptr);
    if (current.empty()) return;
    std::vector<std::string> fields = platform::SplitText(current, '_');
    if (fields.size() < 3) {
        platform::Log::Warning("StartBlinkEye: eye texture name too short: " + current);
        return;
    }
    // The textures are loaded again only when the eye number differs from the cached one, so
    // stopping and starting for the same eyes loads nothing.
    if (eyeBlinkTextureList.size() < 3 || fields[2] != cachedBlinkEyesID) {
        eyeBlinkTextureList.clear();
        cachedBlinkEyesID = fields[2];
        std::string stem = "FACE/" + fields[0] + "_EYES_" + fields[2];
        eyeBlinkTextureList[0] = FileManager::Load3DTexture(stem + "_000");
        eyeBlinkTextureList[1] = FileManager::Load3DTexture(stem + "_100");
        eyeBlinkTextureList[2] = FileManager::Load3DTexture(stem + "_200");
    }
    // An inactive model gets its textures prepared but no task.
    if (Object().ActiveInHierarchy()) blinkTask_ = RunTask(BlinkEye());
}

// One round shows textures 0, 2, 1 and 0 again, with a blink of 0.08 s in the middle. Including
// the random rest it takes between 0.73 and 5.23 s.
platform::Task AvatarController::BlinkEye() {
    while (isBlink) {
        SetEyeTexture(eyeBlinkTextureList[0]);
        co_await platform::DelaySeconds{0.15};
        SetEyeTexture(eyeBlinkTextureList[2]);
        co_await platform::DelaySeconds{0.06};
        SetEyeTexture(eyeBlinkTextureList[1]);
        co_await platform::DelaySeconds{0.02};
        SetEyeTexture(eyeBlinkTextureList[0]);
        // Drawn anew for each round, so several characters on screen do not blink in step.
        float rest = Object().Manager().GetEngine().Random().Range(0.5f, 5.0f);
        co_await platform::DelaySeconds{rest};
    }
}

// Clearing the flag alone would let the task go on to the end of its round, so the task is stopped
// as well.
void AvatarController::StopBlinkEye() {
    isBlink = false;
    StopTask(blinkTask_);
    blinkTask_ = {};
    // A blink may be cut off halfway, and this returns the eyes to the texture every round starts
    // with. Before the first blink there is nothing to restore.
    if (!eyeBlinkTextureList.empty()) SetEyeTexture(eyeBlinkTextureList[0]);
}

void AvatarController::ChangeFacialExpression(int facialType) {
    SkinnedMeshDrawer* eyes = EyeMesh();
    if (!eyes) return;
    std::vector<std::string> fields = platform::SplitText(TextureName(eyes->GetMaterial()), '_');
    // The range test protects the index into EyesTextureNameList below, and the field count
    // protects the three fields used for the name.
    if (fields.size() < 3 || facialType < 0 || facialType >= Count) {
        platform::Log::Warning("ChangeFacialExpression: no expression " + std::to_string(facialType) +
                               " for the eyes of " + Object().Name());
        return;
    }
    StopBlinkEye();
    // Only the last part of the name changes: type 2 on A_EYES_001_000 leads to
    // FACE/A_EYES_001_002.
    SetEyeTexture(FileManager::Load3DTexture("FACE/" + fields[0] + "_" + fields[1] + "_" + fields[2] +
                                             EyesTextureNameList()[facialType]));
    // The blink task writes its own textures to the eyes and would wipe out any other expression,
    // so it resumes only for READY.
    if (facialType == READY) StartBlinkEye();
}

// Shows the hair mesh whose third name field equals the three-digit id and hides the others: id 3
// matches A_HAIR_003. If no mesh matches, all those with a readable name end up hidden.
void AvatarController::ChangeHair(int hairID, int hairColor) {
    if (!isInit) Init();
    const std::string wanted = ThreeDigits(hairID);
    for (auto& mesh : skinnedMeshList) {
        SkinnedMeshDrawer* smr = mesh.Get();
        if (!smr || smr->Object().Name().find("HAIR") == std::string::npos) continue;
        std::vector<std::string> fields = platform::SplitText(smr->Object().Name(), '_');
        if (fields.size() < 3) {
            platform::Log::Warning("ChangeHair: hair mesh name too short: " + smr->Object().Name());
            continue;
        }
        bool shown = fields[2] == wanted;
        smr->Object().SetActive(shown);
        if (!shown) continue;
        // Built from the mesh name plus the colour, so A_HAIR_003 with colour 2 loads
        // HAIR/A_HAIR_003_002. If that texture is missing, the mesh is still shown with its
        // present one.
        platform::TexturePtr texture = FileManager::Load3DTexture(
            "HAIR/" + fields[0] + "_" + fields[1] + "_" + fields[2] + "_" + ThreeDigits(hairColor));
        if (platform::Material* material = smr->GetMaterial(); material && texture)
            material->SetMainTexture(texture);
    }
}

// Does nothing on a model without a fighter. The conditions are read from the template, so no copy
// is made for a camera that will not be used.
void AvatarController::CameraCutin(const std::string& cameraName) {
    auto* fighter = Object().GetComponent<ActionActor>();
    if (!fighter) return;
    FileManager::TemplatePtr camera = FileManager::LoadCamera(cameraName);
    if (!camera) return;
    auto* path = camera->GetComponentInChildren<CameraPath>(true);
    // A camera marked for the own fighter only is skipped on fighters that are not controllable
    // here.
    if (!path || (path->IsSelfApplyOnly && !fighter->isControllable)) return;
    // The copy becomes a child of this model, so it moves with the fighter and belongs to its
    // object tree.
    platform::SceneObject* copy = Object().Manager().CloneObject(*camera, &Object());
    if (!copy) return;
    // Links the copy to the fighter by handle, which does not keep the fighter alive.
    copy->AddComponent<DetectActorState>()->AA = fighter->HandleOf<ActionActor>();
}
