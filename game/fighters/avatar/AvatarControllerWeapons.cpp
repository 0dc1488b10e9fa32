// Hand weapons of the model: copies of weapon templates in the two hand bones, a weapon kind equipped by
// weapon id, and the class clips that follow the kind.
#include "game/data/assets/FileManager.h"
#include "game/data/tables/WeaponData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/avatar/Weapon.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/SceneManager.h"

using platform::Transform;

namespace {

// Swaps the weapon copies a model holds and keeps its clips in step with the weapon's kind. The
// id-based calls look up a table row, empty the left hand, then fill the right hand and, for kinds
// 2 and 3, the left one through the name-based calls, which place their copy with PlaceWeapon.
// Class clips come last, chosen by the row's type. The asynchronous path does the same, but checks
// its handle after a wait before it touches the model again, since the model may be destroyed
// meanwhile.
enum WeaponKind : int { DAGGER = 2, LANCE = 3 };

const platform::Vector3 kRightDagger{-90, 90, 0};
const platform::Vector3 kLeftDagger{0, 180, -90};

// Destruction takes effect at the end of the frame, so until then the old copy still counts as the
// hand's first child, ahead of a copy placed in the same frame.
void EmptyHand(Transform& hand) {
    if (hand.ChildCount() > 0) hand.Object().Manager().Destroy(&hand.GetChild(0)->Object());
}

}  // namespace

Transform* AvatarController::HandBone(platform::Handle<platform::SceneObject>& cache, const char* name) {
    // The bone search runs only while the handle is empty or its object is gone; later calls reuse
    // the cached bone.
    if (!cache) cache = GetBoneTransformByName(name)->Object().GetHandle();
    return &cache->GetTransform();
}

Transform* AvatarController::rightHandDummy() {
    return HandBone(mRHandDummy, "Dummy_Wp_R");
}

Transform* AvatarController::leftHandDummy() {
    return HandBone(mLHandDummy, "Dummy_Wp_L");
}

platform::SceneObject* AvatarController::PlaceWeapon(const platform::SceneObject& weaponTemplate,
                                                     bool isRight) {
    Transform* hand = isRight ? rightHandDummy() : leftHandDummy();
    platform::SceneObject* copy = Object().Manager().CloneObject(weaponTemplate, &hand->Object());
    if (!copy) return nullptr;
    (isRight ? RightHandWeapon : LeftHandWeapon) = copy->GetHandle();
    Transform& t = copy->GetTransform();
    // The clone takes the template's own position and rotation relative to the hand, while its
    // scale is fixed at 1.25 whatever the template's scale is.
    t.SetLocalPosition(weaponTemplate.GetTransform().LocalPosition());
    t.SetLocalRotation(weaponTemplate.GetTransform().LocalRotation());
    t.SetLocalScale({1.25f, 1.25f, 1.25f});
    if (auto* weapon = copy->GetComponent<Weapon>()) {
        weapon->IsLeftHand = !isRight;
        if (auto* fighter = Object().GetComponent<ActionActor>()) fighter->TakeWeaponEffects(*weapon);
    }
    return copy;
}

platform::SceneObject* AvatarController::ChangeWeapon(const std::string& newWeaponName, bool isRight) {
    // The hand is emptied before the name is checked, so an empty name or one that fails to load
    // leaves it empty.
    EmptyHand(*(isRight ? rightHandDummy() : leftHandDummy()));
    if (newWeaponName.empty()) return nullptr;
    FileManager::TemplatePtr weaponTemplate = FileManager::LoadWeapon(newWeaponName);
    return weaponTemplate ? PlaceWeapon(*weaponTemplate, isRight) : nullptr;
}

platform::Task AvatarController::ChangeWeaponAsync(std::string newWeaponName, bool isRight) {
    // A caller on another object may outlive this model.
    platform::Handle<AvatarController> self = HandleOf<AvatarController>();
    EmptyHand(*(isRight ? rightHandDummy() : leftHandDummy()));
    if (newWeaponName.empty()) co_return;
    platform::AssetLoadOperationPtr load = FileManager::LoadWeaponAsync(newWeaponName);
    if (!load) co_return;
    co_await platform::PendingOperationPtr(load);
    // The model may have been destroyed during the load; no member may be used until the handle
    // confirms it is still there.
    if (!self) co_return;
    if (std::shared_ptr<platform::SceneObject> weaponTemplate = load->GetAsset<platform::SceneObject>())
        PlaceWeapon(*weaponTemplate, isRight);
    // Waiting one more frame lets the old copy's destruction finish, so a caller that resumes
    // afterwards finds the new copy as the first child.
    co_await platform::NextFrame{};
}

void AvatarController::ChangeWeapon(int id, AvatarController* AC, int mode) {
    if (!AC) return;
    const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().Get(id);
    // The left hand is cleared for every id, because a kind other than lance or dagger never
    // touches it again below and would keep an old shield or dagger.
    AC->ChangeWeapon("", false);
    if (!row) {
        // An id the table does not know leaves both hands empty and plays nothing.
        AC->ChangeWeapon("", true);
        platform::Log::Warning("No weapon row for the avatar: " + std::to_string(id));
        return;
    }
    // The returned copy is kept for the turn below; the hand's first child could still be the old
    // weapon in this frame.
    platform::SceneObject* right = AC->ChangeWeapon(row->prefabName, true);
    if (row->type == LANCE) {
        // The shield's name is derived from the lance's: "LANCE_003" gives "SHIELD_003".
        AC->ChangeWeapon(platform::ReplaceAll(row->prefabName, "LANCE", "SHIELD"), false);
    } else if (row->type == DAGGER) {
        platform::SceneObject* left = AC->ChangeWeapon(row->prefabName, false);
        if (right) right->GetTransform().SetLocalEulerAngles(kRightDagger);
        if (left) left->GetTransform().SetLocalEulerAngles(kLeftDagger);
    }
    AC->LoadClassAnimation(row->type, mode);
}

platform::Task AvatarController::ChangeWeaponAsync(int id, platform::Handle<AvatarController> AC, int mode) {
    if (!AC) co_return;
    const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().Get(id);
    co_await AC->ChangeWeaponAsync("", false);
    if (!row) {
        if (AC) co_await AC->ChangeWeaponAsync("", true);
        platform::Log::Warning("No weapon row for the avatar: " + std::to_string(id));
        co_return;
    }
    // Copied: the table may be replaced while the loads run.
    const std::string prefabName = row->prefabName;
    const int type = row->type;
    if (!AC) co_return;
    co_await AC->ChangeWeaponAsync(prefabName, true);
    // Each load can outlast the model, so the handle is tested again after every wait that is
    // followed by a use of it.
    if (!AC) co_return;
    if (type == LANCE) {
        co_await AC->ChangeWeaponAsync(platform::ReplaceAll(prefabName, "LANCE", "SHIELD"), false);
    } else if (type == DAGGER) {
        co_await AC->ChangeWeaponAsync(prefabName, false);
        if (!AC) co_return;
        // By now the hands' old copies are gone: their first children are the new daggers.
        if (Transform* right = AC->rightHandDummy(); right->ChildCount() > 0)
            right->GetChild(0)->SetLocalEulerAngles(kRightDagger);
        if (Transform* left = AC->leftHandDummy(); left->ChildCount() > 0)
            left->GetChild(0)->SetLocalEulerAngles(kLeftDagger);
    }
    if (AC) AC->LoadClassAnimation(type, mode);
}

// Builds clip names from prefix and type, so "PF" and 3 give "PF_3_idle". In display mode only the
// idle clip plays and the fighter's clip names stay as they were; in lobby mode the fighter idles
// on "_idle", otherwise on "_ready".
void AvatarController::LoadClassAnimation(int classType, int mode) {
    ActionActor* fighter = mode != kDisplayMode ? Object().GetComponent<ActionActor>() : nullptr;
    // Types outside 1 to 5 have no class clips, so the current clip and the fighter's names are
    // left alone.
    if (classType < 1 || classType > 5) return;
    const std::string stem = ClipPrefix() + "_" + std::to_string(classType);
    LoadAnimation(stem + "_idle");
    PlayAnimation(stem + "_idle");
    if (!fighter) return;
    if (mode != kLobbyMode) {
        LoadAnimation(stem + "_ready");
        fighter->IdleAnimationName = stem + "_ready";
    } else {
        fighter->IdleAnimationName = stem + "_idle";
    }
    LoadAnimation(stem + "_run");
    fighter->RunAnimationName = stem + "_run";
    PlayAnimation(fighter->IdleAnimationName);
}

void AvatarController::PlayClassIdle(int classType) {
    if (classType < 1 || classType > 5) return;
    const std::string idle = ClipPrefix() + "_" + std::to_string(classType) + "_idle";
    LoadAnimation(idle);
    PlayAnimation(idle);
}
