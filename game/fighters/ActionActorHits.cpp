// Hit volumes made by the fighter, the attack clip events and the feedback of a received hit.
#include <cmath>
#include <limits>

#include "game/arena/UIDamageText.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/DamageVolumeData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DamageVolume.h"
#include "game/fighters/DetectActorState.h"
#include "game/fighters/ProjectileGenerator.h"
#include "game/fighters/avatar/Weapon.h"
#include "game/services/PoolManager.h"
#include "game/services/SystemSFX.h"
#include "game/services/fx/FXLayer.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"

using platform::Quaternion;
using platform::Vector3;

namespace {

float RandomRange(float a, float b) {
    return platform::Engine::Require().Random().Range(a, b);
}

}  // namespace

void ActionActor::DeclareHitOperations(platform::OperationTable& ops) {
    ops.Add("CreateDamageVolume", &ActionActor::CreateDamageVolume);
    ops.Add("CB_Step", &ActionActor::CB_Step);
    ops.Add("CB_Whoop", &ActionActor::CB_Whoop);
    ops.Add("CB_WhoopStab", &ActionActor::CB_WhoopStab);
    ops.Add("CB_SFX", &ActionActor::CB_SFX);
    ops.Add("CB_FX", &ActionActor::CB_FX);
    ops.Add("CB_MotionBlur", &ActionActor::CB_MotionBlur);
    ops.Add("CB_Flash", &ActionActor::CB_Flash);
    ops.Add("EnemyOnHit", &ActionActor::EnemyOnHit);
    // The base's after-images stay reachable from a fighter's clips.
    ops.Add("GhostActive", &ActionActor::GhostActive);
}

// The table row for the index names a template. A pooled copy of it is posed on the fighter, then
// stamped with the owner's name, team and skill. Any missing piece ends the call early, and a
// wrong index is only logged.
void ActionActor::CreateDamageVolume(int DamageVolumeIndex) {
    if (CurrentActionState() == Appear) return;
    const DamageVolumeData::DamageVolumeDataInfo* row =
        DamageVolumeData::GetInstance().GetDamageVolumeInfo(DamageVolumeIndex);
    if (!row) {
        platform::Log::Info("Wrong DamageVolume Index : " + std::to_string(DamageVolumeIndex));
        return;
    }
    FileManager::TemplatePtr volumeTemplate = FileManager::LoadDamageVolume(row->prefabName);
    if (!volumeTemplate) {
        platform::Log::Error("No DamageVolume is founded! : " + row->prefabName);
        return;
    }
    PoolManager* pool = PoolManager::GetInstance();
    // The skill is checked before a copy is drawn, because its id is written into the volume below
    // and an early return after GetObject would leave an unused copy taken from the pool.
    if (!pool || !currentSkill) return;
    PoolingObject* copy = pool->GetObject(volumeTemplate.get());
    if (!copy) return;
    platform::Transform& placed = copy->GetTransform();
    placed.SetPosition(GetTransform().Position());
    placed.SetRotation(GetTransform().Rotation());
    // Only the yaw is kept, so a fighter who leans or tilts still gets an upright volume.
    placed.SetLocalEulerAngles({0, placed.LocalEulerAngles().y, 0});

    platform::SceneObject& object = copy->Object();
    // The copy comes from a pool and may still carry a watcher from its last use. An existing one
    // is therefore reused when the row asks for it, and removed when the row does not.
    auto* watcher = object.GetComponent<DetectActorState>();
    if (row->isDetectActorState) {
        if (!watcher) watcher = object.AddComponent<DetectActorState>();
        watcher->AA = HandleOf<ActionActor>();
    } else if (watcher) {
        // A watcher left by an earlier use would retire this volume with the earlier fighter.
        watcher->AA = {};
        object.Manager().Destroy(watcher);
    }

    // The volume and the generator are looked up independently, so a template may have either,
    // both or neither.
    if (auto* volume = object.GetComponent<DamageVolume>()) {
        // UpdateDamageVolumes drops entries whose isEnable is false, so the flag has to be raised
        // again before a reused copy is listed.
        volume->isEnable = true;
        volume->sourcePlayerName = Object().Name();
        volume->sourceTeam = myTeam;
        volume->attachPlayer = row->isAttachPlayer;
        volume->targetTeam = row->targetTeam;
        volume->skillID = currentSkill->id;
        // The list does not exist until the first volume is made. Until then UpdateDamageVolumes
        // returns at once.
        if (!myDamageVolumeList) myDamageVolumeList.emplace();
        myDamageVolumeList->push_back(volume->HandleOf<DamageVolume>());
    }
    if (auto* generator = object.GetComponent<ProjectileGenerator>()) {
        generator->sourcePlayerName = Object().Name();
        generator->sourceTeam = myTeam;
        // Init comes last so that the owner's name and team are already in place when it runs.
        generator->Init();
    }
}

// Walks the clip's events ahead of time and preloads the template behind each CreateDamageVolume
// event, so that the pool is filled before the attack plays. Unknown indexes and templates that
// fail to load are skipped silently.
void ActionActor::loadDamageVol(int id, const platform::AnimationClipDataPtr& clip) {
    // An id of -1 means there is nothing to load; the id has no other use here. Ordinary NPCs are
    // left out, while bosses and non-NPC fighters go on.
    if (id == -1 || !clip || (isNPC && !IsBoss)) return;
    PoolManager* pool = PoolManager::GetInstance();
    if (!pool) return;
    for (const platform::AnimationEventData& event : clip->events) {
        if (event.functionName != "CreateDamageVolume") continue;
        const auto* row = DamageVolumeData::GetInstance().GetDamageVolumeInfo(event.intParameter);
        if (!row) continue;
        if (FileManager::TemplatePtr volumeTemplate = FileManager::LoadDamageVolume(row->prefabName))
            pool->PreLoadObject(volumeTemplate.get(), 1, true);
    }
}

// Works in two passes whose order matters: dead, disabled or inactive volumes are erased first,
// which is why the second pass can use Get() without a null check.
void ActionActor::UpdateDamageVolumes() {
    if (!myDamageVolumeList) return;
    std::erase_if(*myDamageVolumeList, [](const platform::Handle<DamageVolume>& v) {
        DamageVolume* volume = v.Get();
        return !volume || !volume->isEnable || !volume->Object().ActiveInHierarchy();
    });
    const platform::Transform& own = GetTransform();
    for (const auto& v : *myDamageVolumeList) {
        DamageVolume* volume = v.Get();
        // A volume that is not attached stays where CreateDamageVolume put it; attached ones
        // follow the fighter on each call.
        if (!volume->attachPlayer) continue;
        volume->GetTransform().SetPosition(own.Position());
        volume->GetTransform().SetRotation(own.Rotation());
    }
}

void ActionActor::CB_Step() {
    platform::SoundSource* source = AS.Get();
    // Footsteps sound only for a controllable fighter, whereas the whoops below play for others
    // too, at half volume.
    if (!isControllable || !fxStep || !source) return;
    // A random pitch keeps repeated steps from sounding identical. It is set on the source shared
    // with the whoops, so each callback sets its own pitch before playing.
    source->SetPitch(RandomRange(0.8f, 1.3f));
    source->PlayOneShot(fxStep);
}

void ActionActor::CB_Whoop() {
    platform::SoundSource* source = AS.Get();
    // Without a clip or a source the method leaves before AutoSlash, so the trail appears only
    // together with the sound.
    if (!fxWhoop || !source) return;
    source->SetVolume(isControllable ? 1 : 0.5f);
    source->SetPitch(RandomRange(0.8f, 1.3f));
    source->PlayOneShot(fxWhoop);
    AutoSlash();
}

void ActionActor::CB_WhoopStab() {
    platform::SoundSource* source = AS.Get();
    if (!fxWhoopStab || !source) return;
    source->SetVolume(isControllable ? 1 : 0.5f);
    source->SetPitch(RandomRange(0.9f, 1.1f));
    source->PlayOneShot(fxWhoopStab);
    AutoStab();
}

namespace {

// The active weapon below the fighter nearest, on the ground plane, to a point far ahead of it.
Weapon* LeadingWeapon(platform::SceneObject& fighter) {
    const platform::Transform& t = fighter.GetTransform();
    // With the point 100 units ahead, distance mostly ranks weapons by how far forward they are. A
    // weapon 1 unit in front gives 99² = 9801, one 1 unit to the side 10001, and one 1 unit behind
    // 10201, so the front one wins.
    Vector3 ahead = t.Position() + t.Forward() * 100;
    ahead.y = 0;
    Weapon* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Weapon* weapon : fighter.GetComponentsInChildren<Weapon>()) {
        Vector3 p = weapon->GetTransform().Position();
        p.y = 0;
        float d = (p - ahead).SqrMagnitude();
        // The strict comparison keeps the first weapon found on a tie. With no weapons the result
        // stays null, which both callers check.
        if (d < bestDistance) {
            bestDistance = d;
            best = weapon;
        }
    }
    return best;
}

}  // namespace

void ActionActor::AutoSlash() {
    ::Weapon* weapon = LeadingWeapon(Object());
    if (!weapon || !AutoSlashObject) return;
    Quaternion rotation = weapon->GetTransform().Rotation();
    // A dagger needs an extra turn that differs by hand. It is multiplied on the right, so it
    // applies in the weapon's own axes.
    if (weapon->IsDagger)
        rotation =
            rotation * (weapon->IsLeftHand ? Quaternion::Euler(0, 180, -90) : Quaternion::Euler(-270, 90, 0));
    platform::SceneObject* trail = Object().Manager().CloneObject(*AutoSlashObject, &Object());
    if (!trail) return;
    Vector3 at = weapon->GetTransform().Position();
    // An emit anchor is used exactly as placed. Without one, the weapon's height is raised to at
    // least 1: a weapon at 0.4 puts the trail at 1, one at 1.6 leaves it at 1.6.
    if (platform::SceneObject* anchor = weapon->EmitAnchor.Get())
        at = anchor->GetTransform().Position();
    else if (at.y < 1)
        at.y = 1;
    trail->GetTransform().SetPosition(at);
    trail->GetTransform().SetRotation(rotation);
}

// Unlike AutoSlash, the trail takes the fighter's rotation, not the weapon's, so a stab points
// where the fighter faces, and no minimum height is applied.
void ActionActor::AutoStab() {
    ::Weapon* weapon = LeadingWeapon(Object());
    if (!weapon || !AutoStabObject) return;
    platform::SceneObject* trail = Object().Manager().CloneObject(*AutoStabObject, &Object());
    if (!trail) return;
    platform::SceneObject* anchor = weapon->EmitAnchor.Get();
    trail->GetTransform().SetPosition(anchor ? anchor->GetTransform().Position()
                                             : weapon->GetTransform().Position());
    trail->GetTransform().SetRotation(GetTransform().Rotation());
}

// Plays through the SystemSFX channel and not the fighter's own source; an unknown clip or absent
// channel makes it a no-op.
void ActionActor::CB_SFX(std::string sfx) {
    SystemSFX* channel = SystemSFX::GetInstance();
    platform::AudioClipPtr clip = FileManager::LoadSFX(sfx);
    if (channel && clip) channel->Play(clip);
}

void ActionActor::CB_FX(std::string fx) {
    FileManager::TemplatePtr effect = FileManager::LoadFX(fx);
    PoolManager* pool = PoolManager::GetInstance();
    if (!effect || !pool) return;
    PoolingObject* copy = pool->GetObject(effect.get());
    if (!copy) return;
    platform::Transform& t = copy->GetTransform();
    t.SetPosition(GetTransform().Position());
    t.SetRotation(GetTransform().Rotation());
    // The scale is copied along with the pose, so the effect matches the fighter's size. All three
    // are set once here, and this method does not keep the effect following the fighter.
    t.SetLocalScale(GetTransform().LocalScale());
}

void ActionActor::CB_MotionBlur(float p) {
    FXLayer::EnableMotionBlur(p);
}

// Moves the fighter at once along its facing, backwards for a negative distance, and stops at the
// nearest hit. For -3 the ray runs 4 units backwards; a hit at 2 moves the fighter 2, no hit moves
// it 3.
void ActionActor::CB_Flash(float distance) {
    platform::Transform& t = GetTransform();
    Vector3 dir = t.Forward();
    // Flattening comes before normalizing, so a tilted facing still gives a level direction of
    // full length.
    dir.y = 0;
    dir = dir.Normalized();
    if (distance < 0) dir = dir * -1;
    float reach = std::fabs(distance);
    // The ray starts one unit above the fighter's position and runs level, so it does not skim the
    // ground at the feet.
    Vector3 origin = t.Position() + Vector3::Up();
    std::vector<platform::RayHit> hits = platform::Physics::RaycastAll({origin, dir}, reach + 1);
    float nearest = std::numeric_limits<float>::infinity();
    // The hits are scanned for the smallest distance, so their order does not matter. A collider
    // on the fighter's own transform is skipped, or it could block its own move.
    for (const platform::RayHit& hit : hits)
        if (hit.collider && &hit.collider->GetTransform() != &t && hit.distance < nearest)
            nearest = hit.distance;
    t.SetPosition(t.Position() + dir * (std::isfinite(nearest) ? nearest : reach));
}

// The body is empty, but the name is registered in DeclareHitOperations, so a clip event that uses
// it finds a target.
void ActionActor::EnemyOnHit() {}

void ActionActor::DamageBoard(int dmg, platform::Color lcolor) {
    // The flash starts before the checks, so a hit is still visible when no number can be shown.
    Flickr();
    UIGameRoom* room = UIGameRoom::GetInstance();
    PoolManager* pool = PoolManager::GetInstance();
    if (!room || !room->DamagePrefab || !pool) return;
    PoolingObject* copy = pool->GetObject(room->DamagePrefab.get());
    if (!copy) return;
    platform::Transform& label = copy->GetTransform();
    if (platform::SceneObject* page = room->BattlePage.Get()) label.SetParent(&page->GetTransform(), false);
    label.SetLocalScale(Vector3::One());
    label.SetLocalPosition({1000, 0, 0});
    auto* number = copy->Object().GetComponent<UIDamageText>();
    if (!number) return;
    // The random offset, up to 0.5 sideways and 0.5 to 0.7 upwards, spreads the numbers of quick
    // successive hits.
    Vector3 at = GetTargetTransform()->Position() +
                 Vector3{RandomRange(-0.5f, 0.5f), RandomRange(0.5f, 0.7f), RandomRange(-0.5f, 0.5f)};
    number->Init(at, platform::Camera::Main(), dmg, lcolor);
}

void ActionActor::Flickr() {
    RunTask(_flickr());
}

// Blinks the overlay twice in a quarter of a second: lit until 0.125 s, off until 0.2 s, lit until
// 0.25 s, then off.
platform::Task ActionActor::_flickr() {
    // A hit that arrives during a running blink is ignored and does not restart it. The flag is
    // released only after the last overlay is off.
    if (isFlickr) co_return;
    isFlickr = true;
    // The renderers are gathered anew for each blink, so equipment changed since the last one is
    // included.
    flickrMeshes_.clear();
    flickrSkins_.clear();
    Object().GetComponentsInChildren(flickrMeshes_);
    Object().GetComponentsInChildren(flickrSkins_);
    auto tint = [](platform::Renderer* r, platform::Color c) {
        // The renderer pointers are held across the waits, so each is checked for destruction
        // before every tint. Materials without the overlay property are left alone.
        if (platform::Material* m = r && !r->IsDestroyed() ? r->GetMaterial() : nullptr)
            if (m->HasProperty("_OverlayColor")) m->SetColor("_OverlayColor", c);
    };
    auto overlay = [&](platform::Color c) {
        for (platform::Renderer* r : flickrMeshes_)
            tint(r, c);
        for (platform::Renderer* r : flickrSkins_)
            tint(r, c);
    };
    const platform::Color lit{0.6f, 0.6f, 0.6f, 0}, off{0, 0, 0, 0};
    overlay(lit);
    co_await platform::DelaySeconds{0.125};
    overlay(off);
    co_await platform::DelaySeconds{0.075};
    overlay(lit);
    co_await platform::DelaySeconds{0.05};
    overlay(off);
    isFlickr = false;
}
