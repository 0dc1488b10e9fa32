/*
 * Brings a fighter into play and turns its state changes into voice lines and battle news. A
 * template reader fills the settings, WhenWoken links the model and loads its clips, and Start
 * does the rest in a fixed order: weapon effects, voice, sounds, registration, aim point, mover,
 * social clips and, outside the lobby, skills, board and passives. The setter CurrentActionState
 * passes a new state to the voice gate and the event sender before storing it. The fighter list
 * and the lock-on mark live in one engine-wide registry that the fighters share.
 */
#include "game/fighters/ActionActor.h"

#include <algorithm>
#include <set>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/BattleInfomation.h"
#include "game/arena/Radio.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/DamageVolumeData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SocialAnimationData.h"
#include "game/fighters/avatar/Weapon.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/VoiceProfile.h"
#include "game/services/fx/FXLayer.h"
#include "platform/core/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"

using platform::Transform;

namespace {

// Shared by every fighter of this client.
struct FighterRegistry {
    // Handles, not owners: a destroyed fighter leaves a dead entry until the next Start purges it,
    // so test a handle before using it.
    std::vector<platform::Handle<ActionActor>> list;
    platform::Handle<platform::SceneObject> targetMark;
};

double GameTime() {
    return platform::Engine::Require().GetTime().GameTime();
}

// The local player's room-member "Team"; 0 when it has not been published.
int LocalTeam() {
    int32_t team = 0;
    platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", team);
    return team;
}

// The local player's HP over its MaxHP, by the status table of "User" + its actor number; 1 when that
// fighter is not registered or has no maximum.
float LocalHPRatio() {
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return 1;
    int actor = platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber();
    ArenaNetwork* me = referee->Find("User" + std::to_string(actor));
    if (!me) return 1;
    int32_t maxHP = me->Status("MaxHP");
    if (maxHP == 0) return 1;
    // The casts keep the fraction: 45 of 100 gives 0.45, where whole-number division would give 0.
    return static_cast<float>(me->Status("HP")) / static_cast<float>(maxHP);
}

}  // namespace

std::vector<platform::Handle<ActionActor>>& ActionActor::ActionActorList() {
    return platform::Engine::Require().Single<FighterRegistry>().list;
}

platform::Handle<platform::SceneObject>& ActionActor::targetMarkObject() {
    return platform::Engine::Require().Single<FighterRegistry>().targetMark;
}

void ActionActor::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("ActionActor",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* fighter = object.AddComponent<ActionActor>();
                       if (platform::Status read = ReadTemplateFields(*fighter, properties); !read)
                           return read;
                       // Both readers treat a missing key as success and leave the member at its
                       // default; only a value of the wrong type fails the component.
                       auto text = [&](const char* key, std::string& out) -> platform::Status {
                           auto it = properties.find(key);
                           if (it == properties.end()) return platform::Success();
                           if (!it->is_string())
                               return platform::Status::Failure(std::string(key) + ": expected text");
                           out = it->get<std::string>();
                           return platform::Success();
                       };
                       auto flag = [&](const char* key, bool& out) -> platform::Status {
                           auto it = properties.find(key);
                           if (it == properties.end()) return platform::Success();
                           if (!it->is_boolean())
                               return platform::Status::Failure(std::string(key) + ": expected boolean");
                           out = it->get<bool>();
                           return platform::Success();
                       };
                       if (auto s = text("VoicePrefabName", fighter->VoicePrefabName); !s) return s;
                       if (auto s = flag("CanKnock", fighter->CanKnock); !s) return s;
                       if (auto s = flag("isNPC", fighter->isNPC); !s) return s;
                       return platform::Success();
                   });
}

void ActionActor::DeclareOperations(platform::OperationTable& ops) {
    DeclareFrameOperations(ops);
    DeclareReactionOperations(ops);
    DeclareSkillOperations(ops);
    DeclareBuffOperations(ops);
    DeclareHitOperations(ops);
    DeclareSongOperations(ops);
    DeclareAIOperations(ops);
}

void ActionActor::CurrentActionState(int32_t v) {
    // Runs on repeated states too, so a second Wound in a row can sound again although it sends no
    // battle event. The store comes last because the comparison needs the old state; code called
    // from SendBattleEvents therefore still reads the old one.
    VoiceGate(v);
    if (ArenaMain::Instance() && v != _currentActioneState) SendBattleEvents(v);
    _currentActioneState = v;
}

void ActionActor::VoiceGate(int32_t v) {
    VoiceProfile* voice = Voice.Get();
    if (!voice) return;
    float now = static_cast<float>(GameTime());
    // Exactly two seconds is still too soon. The time is stamped for any state that gets past this
    // test, including those without a line: Moving at 10.0 s keeps a PreAttack at 11.5 s silent,
    // while one at 12.1 s is heard.
    if (now - lastVoiceTime <= kVoiceGateSeconds) return;
    if (v == PreAttack)
        voice->PlayAttack();
    else if (v == Wound || v == Knocking)
        voice->PlayWound();
    else if (v == Down)
        voice->PlayLose();
    lastVoiceTime = now;
}

void ActionActor::SendBattleEvents(int32_t v) {
    using E = Radio::EventType;
    using B = BattleInfomation::Event;
    // Sides are taken from this client's point of view, so the same fall is an ally's on one
    // client and an enemy's on another.
    bool enemy = myTeam != LocalTeam();
    switch (v) {
        case Down:
            // Tested before the team, since the own fighter would otherwise count as a fallen
            // ally.
            if (isControllable) {
                Radio::SendEvent(E::PLAYER_DOWN, this);
                BattleInfomation::AddMessage(B::Down, this);
            } else if (!enemy) {
                Radio::SendEvent(E::MEMBER_DOWN, this);
                BattleInfomation::AddMessage(B::AllyDown, this);
            } else {
                // The local player's own health picks the line, not the fallen enemy's: 0.3 gives
                // ENEMY_DOWN_DIFF, 0.5 gives ENEMY_DOWN, and 0.8 or more gives ENEMY_DOWN_EASY. An
                // unregistered local fighter counts as 1 and so gets the last.
                float r = LocalHPRatio();
                Radio::SendEvent(r < 0.5f   ? E::ENEMY_DOWN_DIFF
                                 : r < 0.8f ? E::ENEMY_DOWN
                                            : E::ENEMY_DOWN_EASY,
                                 this);
                BattleInfomation::AddMessage(B::EnemyDown, this);
            }
            break;
        case Stun:
            if (enemy) Radio::SendEvent(E::ENEMY_STUN, this);
            break;
        case Appear:
            if (enemy) {
                BattleInfomation::AddMessage(B::EnemyAppear, this);
                Radio::SendEvent(E::ENEMY_APPEAR, this);
            }
            break;
        case Singing:
            if (!enemy) {
                BattleInfomation::AddMessage(B::StartSing, this);
                Radio::SendEvent(E::SING_START, this);
            } else {
                BattleInfomation::AddMessage(B::EnemySing, this);
            }
            break;
        case Wound:
            // Checked on entering Wound only, so the warning can come again with each new wound
            // while health stays below half.
            if (isControllable && LocalHPRatio() < 0.5f) Radio::SendEvent(E::LOW_HP, this);
            break;
        default:
            break;
    }
}

Transform* ActionActor::GetTargetTransform() {
    if (platform::SceneObject* weighted = WeightedTargetObject.Get()) return &weighted->GetTransform();
    // The search runs again on later calls if nothing was found or the found object has been
    // destroyed; otherwise the handle spares the walk through the hierarchy.
    if (!ChestTarget)
        if (Transform* chest = TraverseNameLike("chest", GetTransform()))
            ChestTarget = chest->Object().GetHandle();
    if (platform::SceneObject* chest = ChestTarget.Get()) return &chest->GetTransform();
    return &GetTransform();
}

Transform* ActionActor::TraverseNameLike(const std::string& name, Transform& t) {
    for (int i = 0; i < t.ChildCount(); ++i) {
        Transform* child = t.GetChild(i);
        // A case-sensitive match anywhere in the name: "chest" finds "Bone_chest01" but not
        // "Chest". The starting object itself is not tested.
        if (child->Object().Name().find(name) != std::string::npos) return child;
        if (Transform* below = TraverseNameLike(name, *child)) return below;
    }
    return nullptr;
}

void ActionActor::TakeWeaponEffects(const ::Weapon& weapon) {
    SlashFX = FileManager::LoadFX(weapon.HitPrefabName);
    AutoSlashObject = FileManager::LoadSlash(weapon.SlashPrefabName);
    AutoStabObject = FileManager::LoadSlash(weapon.StabPrefabName);
    fxWhoop = FileManager::LoadSFX(weapon.SlashAudioClipName);
    fxWhoopStab = FileManager::LoadSFX(weapon.StabAudioClipName);
}

void ActionActor::WhenWoken() {
    // A model handle that is already set is kept.
    if (!AC)
        if (auto* model = Object().GetComponent<AvatarController>()) AC = model->HandleOf<AvatarController>();
    LoadAnimation();
    // The default hit effect; TakeWeaponEffects replaces it in Start when the fighter holds a
    // weapon.
    SlashFX = FileManager::LoadFX("hit-orange-21");
}

void ActionActor::Start() {
    if (isControllable) FXLayer::EnableMotionBlur(0);

    // The inner test is needed because the object in the weapon slot may lack a Weapon component;
    // the default hit effect then stays.
    if (platform::SceneObject* weaponObject = Weapon.Get())
        if (auto* weapon = weaponObject->GetComponent<::Weapon>()) TakeWeaponEffects(*weapon);

    SetUpVoice();

    auto* source = Object().GetComponent<platform::SoundSource>();
    if (!source) source = Object().AddComponent<platform::SoundSource>();
    AS = source->HandleOf<platform::SoundSource>();
    fxStep = FileManager::LoadSFX("step");
    fxDash = FileManager::LoadSFX("dash");

    auto& list = ActionActorList();
    // Dead entries go first, and the search below keeps a fighter from being listed twice.
    std::erase_if(list, [](const platform::Handle<ActionActor>& f) { return !f; });
    if (std::find(list.begin(), list.end(), HandleOf<ActionActor>()) == list.end())
        list.push_back(HandleOf<ActionActor>());

    auto& mark = targetMarkObject();
    // One mark serves all fighters, so only the first to start makes it. If loading or cloning
    // fails, the handle stays empty and the next fighter to start tries again.
    if (!mark)
        if (FileManager::TemplatePtr markTemplate = FileManager::LoadFX("_target"))
            if (platform::SceneObject* made = Object().Manager().CloneObject(*markTemplate)) {
                made->GetTransform().SetLocalScale(platform::Vector3::One());
                mark = made->GetHandle();
            }
    // Runs for every starting fighter, not just the one that made the mark, so a mark on display
    // is hidden as well.
    if (platform::SceneObject* shown = mark.Get()) shown->SetActive(false);

    // Called for its side effect: it looks up the chest now and fills ChestTarget, so the result
    // is not needed.
    GetTargetTransform();

    auto* mover = Object().GetComponent<platform::CharacterMover>();
    if (!mover) mover = Object().AddComponent<platform::CharacterMover>();
    controller = mover->HandleOf<platform::CharacterMover>();
    // Replaces any earlier list with an empty one; from here on the optional holds a value.
    myDamageVolumeList.emplace();

    isCameraLockOn = false;
    CameraLockOnIndex = -1;
    CameraLockOnTransform = {};

    LoadSocialAnimation();

    // What follows is for battle only. In the lobby the slots keep their defaults, such as
    // SkillID_T at -1, and no passives are added. Anything the lobby needs must stand above this
    // line.
    if (RelayManager::stageType() == RelayManager::StageType::Lobby) return;

    CanRevive = true;
    if (isNPC)
        BuildNPCShield();
    else
        SkillID_T = kPlayerSkillT;
    SetUpSkillSlots();
    CreatePlayerBoard();
    AddPassiveRecords();
}

void ActionActor::WhenDestroyed() {
    // The voice is a separate object cloned without a parent, so it would outlive the fighter if
    // it were not destroyed here.
    if (VoiceProfile* voice = Voice.Get()) Object().Manager().Destroy(&voice->Object());
}

void ActionActor::SetUpVoice() {
    // Both an empty name and "0" mean that no voice is named. A named voice that fails to load
    // ends in a warning and does not fall back to the avatar's voice.
    if (!VoicePrefabName.empty() && VoicePrefabName != "0") {
        FileManager::TemplatePtr voiceTemplate = FileManager::LoadVoice(VoicePrefabName);
        platform::SceneObject* made =
            voiceTemplate ? Object().Manager().CloneObject(*voiceTemplate) : nullptr;
        VoiceProfile* profile = made ? made->GetComponent<VoiceProfile>() : nullptr;
        if (!profile) {
            platform::Log::Warning("No Voice Prefab : " + VoicePrefabName);
            // A clone without a VoiceProfile has no handle pointing to it and would be left behind
            // in the scene.
            if (made) Object().Manager().Destroy(made);
            Voice = {};
            return;
        }
        Voice = profile->HandleOf<VoiceProfile>();
        return;
    }
    // Only the own fighter takes its voice from the local avatar data; for a remote copy or an NPC
    // that data would belong to somebody else.
    if (!isControllable) return;
    const auto& avatar = ClientData::instance().avatardata;
    FileManager::TemplatePtr voiceTemplate =
        FileManager::LoadVoice(avatar ? avatar->GetCVFileName() : std::string());
    platform::SceneObject* made = voiceTemplate ? Object().Manager().CloneObject(*voiceTemplate) : nullptr;
    if (VoiceProfile* profile = made ? made->GetComponent<VoiceProfile>() : nullptr)
        Voice = profile->HandleOf<VoiceProfile>();
}

void ActionActor::LoadSocialAnimation() {
    auto* model = Object().GetComponent<AvatarController>();
    const auto& table = SocialAnimationData::GetInstance().GetTable();
    if (isNPC || !model || !table) return;
    // Must precede the loop that adds clips, as they go onto the model's animationComponent.
    if (!model->isInit) model->Init();
    // Cleared so that a repeated call does not list the names twice.
    SocialAnimation.clear();
    for (const auto& row : *table)
        SocialAnimation.push_back(row.fileName);
    for (const std::string& name : SocialAnimation)
        if (platform::AnimationClipDataPtr clip = FileManager::LoadSocialAnimation(name, myGender))
            if (model->animationComponent) model->animationComponent->AddClip(clip, name);
}

void ActionActor::loadSkillAnimation(int id, platform::Animation* animation) {
    std::set<int> seen;
    // Follows nextSkillID from step to step until -1 or an id without a row: 12, then 13, then -1
    // loads two steps.
    while (id != -1) {
        const SkillComponentData::SkillComponentDataInfo* row =
            SkillComponentData::GetInstance().GetSkillComponentInfo(id);
        if (!row) return;
        // Table data may loop a chain back on itself.
        if (!seen.insert(id).second) {
            platform::Log::Warning("Skill chain returns to step " + std::to_string(id));
            return;
        }
        platform::AnimationClipDataPtr clip = FileManager::LoadAnimation(row->animationName);
        if (clip && animation) animation->AddClip(clip, row->animationName);
        // Hit volumes are prepared only while a battle controller exists, and they need the clip
        // because its events name them. A null animation skips adding the clip but not this step.
        if (clip && ArenaMain::Instance()) loadDamageVol(row->id, clip);
        id = row->nextSkillID;
    }
}
