#pragma once
// The component that makes a character a fighter, in a battle or in the 3D lobby: identity, team and
// class, the action state with its side effects (voice lines, the announcer and the battle tips), the
// start-up sequence, the list of started fighters and the aim point. Two flags give the kind: the own
// fighter is `isControllable`, a computer-controlled one `isNPC`, a remote player's copy neither.
// `_currentActioneState` and "No Voice Prefab : " keep their historic spelling.
//
//   fighter->CurrentActionState(ActionActor::PreAttack);   // voice gate, battle events, then stored
//   platform::Transform* aim = fighter->GetTargetTransform();
//   for (auto& other : ActionActor::ActionActorList()) ...
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/fighters/Actor.h"
#include "platform/engine/Audio.h"
#include "platform/engine/CharacterMover.h"

class VoiceProfile;
class Weapon;

namespace platform {
class TemplateComponents;
}

class ActionActor : public Actor {
public:
    // 32-bit; a value 1000 + n means social animation n is playing. Casting and Blast are never entered.
    enum ActionState : int32_t {
        Idle = 0,
        PreAttack = 1,
        PostAttack = 2,
        Wound = 3,
        Casting = 4,
        Moving = 5,
        Down = 6,
        KnockDown = 7,
        Knocking = 8,
        Blast = 9,
        Stun = 10,
        Singing = 11,
        Counter = 12,
        Appear = 13,
        Social = 1000,
    };

    static constexpr int kPlayerSkillT = 999999;
    static constexpr float kVoiceGateSeconds = 2;

    int32_t PastActionState = Idle;
    int myClass = 0;
    int myTeam = 0;
    int myGender = 0;
    bool isControllable = true;
    bool isNPC = false;
    int NPCID = 0;
    int moveSpeed = 7;
    bool CanKnock = true;
    bool CanRevive = true;
    std::string VoicePrefabName;
    platform::Handle<VoiceProfile> Voice;
    platform::Handle<platform::AudioSource> AS;
    platform::AudioClipPtr fxStep, fxDash, fxWhoop, fxWhoopStab;
    platform::Handle<platform::CharacterMover> controller;
    float lastVoiceTime = 0;
    float CD_Bye = 0;
    float woundTime = 0, stunTime = 0;
    float knockPower = 0;
    platform::Vector3 knockDirection;
    float dashPower = 0;
    float dashInverse = 1;
    platform::Vector3 right, forward;
    bool trigger = false;
    platform::Handle<platform::SceneObject> WeightedTargetObject;
    platform::Handle<platform::SceneObject> ChestTarget;
    bool isCameraLockOn = false;
    int CameraLockOnIndex = -1;
    platform::Handle<platform::SceneObject> CameraLockOnTransform;
    bool isFlickr = false;

    // Skill slots by letter; the slot set-up fills the rest of their fields.
    int SkillID_Q = -1, SkillID_W = -1, SkillID_E = -1, SkillID_R = -1, SkillID_T = -1;
    // Skill-step id → level and power type of the slot owning it; absent until a battle start-up.
    std::optional<std::map<int, int>> SkillComponentLV, SkillComponentPowerType;
    std::optional<std::vector<platform::Handle<platform::SceneObject>>> myDamageVolumeList;
    TemplatePtr AutoSlashObject, AutoStabObject;

    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            Actor::CopyMembers(),
            platform::CopyRemapped(&ActionActor::AS, &ActionActor::controller,
                                   &ActionActor::WeightedTargetObject, &ActionActor::ChestTarget),
            platform::CopyFresh(&ActionActor::Voice, &ActionActor::CameraLockOnTransform,
                                &ActionActor::myDamageVolumeList));
    }

    // Lets character templates name the type "ActionActor" with its clip names and settings.
    static void RegisterTemplateType(platform::TemplateComponents& types);

    // Every fighter that has started, in start order; destroyed ones are purged when a fighter starts.
    static std::vector<platform::Handle<ActionActor>>& ActionActorList();
    // The single lock-on mark, made again when the one it names is gone.
    static platform::Handle<platform::SceneObject>& targetMarkObject();

    int32_t CurrentActionState() const { return _currentActioneState; }
    // Voice gate, battle events (only while a battle controller exists and the state changes), then stored.
    void CurrentActionState(int32_t v);

    // The weighted-target object, else the "chest" descendant (kept once found), else the fighter itself.
    platform::Transform* GetTargetTransform();
    // The first descendant of t whose name contains `name`, each child tested before its own children.
    static platform::Transform* TraverseNameLike(const std::string& name, platform::Transform& t);

    void LoadSocialAnimation();
    void loadSkillAnimation(int id, platform::Animation* animation);
    // The hit effect, slash and stab trails and swing sounds named by the weapon.
    void TakeWeaponEffects(const ::Weapon& weapon);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void VoiceGate(int32_t v);
    void SendBattleEvents(int32_t v);
    void SetUpVoice();
    void SetUpSkillSlots();

    int32_t _currentActioneState = Idle;
};
