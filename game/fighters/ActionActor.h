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

#include "game/data/tables/BuffData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SongData.h"
#include "game/fighters/Actor.h"
#include "game/fighters/BuffRecord.h"
#include "platform/engine/AnimationClipData.h"
#include "platform/engine/Audio.h"
#include "platform/engine/CharacterMover.h"

class DamageVolume;
class FollowTargetFixed;
class PlayerBoard;
class VoiceProfile;
class Weapon;

namespace platform {
class MeshDrawer;
class OperationTable;
class SkinnedMeshDrawer;
class TemplateComponents;
}  // namespace platform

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
    platform::Handle<platform::SoundSource> AS;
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
    TemplatePtr AutoSlashObject, AutoStabObject;

    // ---- Frame loop and camera ----
    float lastMagnitude = 0;
    // The camera anchor that follows the own fighter; set by the battle or the lobby when it is spawned.
    platform::Handle<FollowTargetFixed> CameraPosition;
    // The buff ids as they stood when this frame's countdown began; kept to spare a per-frame allocation.
    std::vector<int> buffCountdown;

    // ---- Reactions and clip events ----

    // ---- Skill slots ----
    int SkillLV_Q = 1, SkillLV_W = 1, SkillLV_E = 1, SkillLV_R = 1, SkillLV_T = 1;
    float CD_Q = 0, CD_W = 0, CD_E = 0, CD_R = 0, CD_T = 0;
    float CD_Max_Q = 2.5f, CD_Max_W = 2.5f, CD_Max_E = 3, CD_Max_R = 1.5f, CD_Max_T = 1.5f;
    // The step applied last; rows live as long as the table.
    const SkillComponentData::SkillComponentDataInfo* currentSkill = nullptr;
    std::string lastInput;
    bool ReadyForCounter = false;
    // Clip names of each slot's first step.
    std::string Q, W, E, R, T;
    // Captions "SkillName_" + learnable-skill id; empty when the slot's step is no learnable skill's first.
    std::string SkillName_Q, SkillName_W, SkillName_E, SkillName_R, SkillName_T;
    platform::Handle<PlayerBoard> playerBoard;

    // ---- Buffs, shields and passives ----
    std::vector<BuffRecord> buffPool;
    std::vector<PassiveRecord> passivePool;
    // A computer-controlled fighter's own shield row, built at start; none without a shield.
    std::optional<BuffData::BuffDataInfo> NPC_ShieldDataInfo;
    platform::Handle<platform::SceneObject> NPC_ShieldFX;

    // ---- Hit volumes and attack events ----
    // The volumes this fighter made and that still act; made empty when the fighter starts.
    std::optional<std::vector<platform::Handle<DamageVolume>>> myDamageVolumeList;

    // ---- Songs ----
    bool isSong_Q = false, isSong_W = false, isSong_E = false, isSong_R = false, isSong_T = false;
    platform::AudioClipPtr SkillSong_Q, SkillSong_W, SkillSong_E, SkillSong_R, SkillSong_T;
    // Slot of the current (or last) song, 0 Q … 4 T.
    int Sing_Index = 0;
    // Power of this fighter's last cast, sent with it.
    int Sing_Power = 0;
    // A computer-controlled singer's own power, from 0 at its song start, unbounded.
    float NPC_SingPower = 0;
    // The song a computer-controlled singer sings; rows live as long as the table.
    const SongData::SongDataInfo* NPC_ssDataInfo = nullptr;

    // ---- AI hooks ----

    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            Actor::CopyMembers(),
            platform::CopyRemapped(&ActionActor::AS, &ActionActor::controller,
                                   &ActionActor::WeightedTargetObject, &ActionActor::ChestTarget),
            platform::CopyFresh(&ActionActor::Voice, &ActionActor::CameraLockOnTransform,
                                &ActionActor::myDamageVolumeList, &ActionActor::flickrMeshes_,
                                &ActionActor::flickrSkins_));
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

    // Clip events and other operations called by name.
    static void DeclareOperations(platform::OperationTable& ops);

    // ---- Frame loop and camera ----
    // Turns on the ground plane towards d; a frame of 0.05 s or longer turns at once.
    void LookAt(platform::Vector3 d);
    // Locks the camera on the next living opponent in list order; past the last one the lock is released.
    void CB_Lock();
    // The walk of one frame: 6 × the left stick on the saved camera axes, or the keys once their
    // h² + w² passes 0.49 (the vertical key axis counts the other way).
    static platform::Vector3 MovementInput(platform::Vector3 forward, platform::Vector3 right,
                                           platform::Vector2 stick, float h, float w);
    // Free-look pitch in degrees: at most 20° up or down, taken into 0..360 first.
    static float ClampPitch(float pitch);

    // ---- Reactions and clip events ----
    void SetWound(float t);
    // A new stun never shortens a running one.
    void SetStun(float t);
    // Knock-back away from a point on the ground plane.
    void CB_K(platform::Vector3 sourcePosition, float power);
    // The operation "KnockDown": knock-back in a direction (the state of that name keeps the C++ name).
    void KnockDownAlong(platform::Vector3 direction, float power);
    void CB_CameraShake(float amount);
    void CB_Dead();
    void CB_Idle();
    void CB_Dash(float time);
    void CB_Back(float time);
    void CB_Hit(float power);
    void CB_PreAttack();
    void CB_PostAttack();
    void CB_Move();
    // 1 shows both hand weapons, any other value hides them.
    void CB_WeaponVisable(int b);
    void CB_CounterStart();
    void CB_CounterEnd();
    // Knocking clip still the last one played: KnockDown now, and true.
    bool CheckKnockDonw();
    // Social animation n (state 1000 + n); the own fighter only from Idle or Moving.
    void DoSocial(int n);

    // ---- Skill slots ----
    void UseSkill(const std::string& slot);
    bool CheckConsumeSP(int skill_id);
    bool ConsumeSP(int skill_id);
    float GetCDTime(const std::string& Slot);
    bool ApplySkill(int skill_id);
    void CB_Q(int skillID, int power);
    void CB_W(int skillID, int power);
    void CB_E(int skillID, int power);
    void CB_R(int skillID, int power);
    void CB_T(int skillID, int power);
    void CB_CancelSkill();
    // (100 + Σ kind-5 parameter1 × Stack) / 100: what every cooldown start multiplies by.
    float CDR_Value();
    // The price of a step of base price `useSP` after the kind-6 buffs, truncated toward zero.
    int SkillPrice(int useSP) const;
    // The own fighter turns flat toward its lock-on target, else the nearest live enemy in reach.
    void SkillDirectionAid();
    // The song clip of slot 0 … 4, none when the slot holds no song or its clip is missing.
    platform::AudioClipPtr GetSong(int singIndex);
    // Keeps the song of step `skillID` and puts one pooled copy of each charge effect into the pool.
    void PreloadChargePrefab(int skillID);
    // The overhead board: none for the own fighter, the rank board in the lobby, the battle board otherwise.
    void CreatePlayerBoard();
    // The local player's room-member "Team", 0 before it is published; a fighter with that myTeam is on the
    // local player's side.
    static int32_t LocalPlayerTeam();

    // ---- Buffs, shields and passives ----
    // A held id is refreshed (full time, one more stack up to the limit); an unknown id only redraws icons.
    void AddBuff(int buffID, int buffLevel);
    // The first record of the id; its aura ends and its effect goes. Icons are redrawn either way.
    void RemoveBuff(int buffID);
    void RemoveBuffs();
    bool HasBuff(int buffID) const;
    bool HasBuffType(BuffType buffType) const;
    // Σ parameter × Stack over the records of a kind whose row exists; the fighter's speed, cooldown and
    // price factors and the referee's scalings read it.
    int SumBuffParameter(BuffType buffType,
                         int BuffData::BuffDataInfo::*parameter = &BuffData::BuffDataInfo::parameter1) const;
    // A computer-controlled fighter by its status "Shield"; a player by its SHIELD record.
    bool HasShield() const;
    // A player's first SHIELD record; none for a computer-controlled fighter.
    BuffRecord* GetShield();
    // The NPC's own row, or for a player a copy of its shield's row carrying the record's strength.
    std::optional<BuffData::BuffDataInfo> GetShieldDataInfo() const;
    void RefreshBuffUI();
    // Start-up of a battle fighter: a computer-controlled fighter's shield row and effect from its NPC row,
    // then (after the board) the passive records; the referee makes the passives again on revive.
    void BuildNPCShield();
    void AddPassiveRecords();

    // ---- Hit volumes and attack events ----
    // Takes, places and arms one hit volume of that id for the step applied last.
    void CreateDamageVolume(int DamageVolumeIndex);
    // Pre-loads one inactive pooled copy of every hit volume named by the clip's "CreateDamageVolume"
    // events (players; computer-controlled fighters only when they are bosses).
    void loadDamageVol(int id, const platform::AnimationClipDataPtr& clip);
    // Drops disabled or inactive volumes and keeps the attached ones on the fighter.
    void UpdateDamageVolumes();
    void CB_Step();
    void CB_Whoop();
    void CB_WhoopStab();
    void AutoSlash();
    void AutoStab();
    void CB_SFX(std::string sfx);
    void CB_FX(std::string fx);
    void CB_MotionBlur(float p);
    // An instant dash along the ground that stops before the first thing in the way.
    void CB_Flash(float distance);
    // Clips may name it; a fighter shows no hit effect of its own.
    void EnemyOnHit() override;
    // A floating number at the aim point, and the blink.
    void DamageBoard(int dmg, platform::Color lcolor);
    void Flickr();

    // ---- Songs ----
    // The song's BPM of slot singIndex; 0 outside 0 to 4, without a song or without its row.
    int GetBPM(int singIndex);
    // The local singer: stage music out, controls hidden, the beat panel opened on the song.
    void StartMusicGame();
    // A remote copy starts singing the song of slot rSingIndex.
    void CB_Sing(int rSingIndex);
    // The slot's song as background music, only on clients of the singer's team.
    void PlaySong(int singIndex);
    // The beat panel's cast button: the local singer casts with the referee's power.
    void CastSingSkill();
    // Clip event of the cast animation: sends the cast and gives the singer's team its music back.
    void SingSkill();
    // "Arena_CastSongSkill" on every client, the sender included.
    void CB_CastSongSkill(int singIndex, int power);
    // Applies the song's direct entries up to the power; hits are decided on the master client only.
    void CastSongSkill(int singIndex, int power);
    // The stage music back, in GameStart only.
    void StopSong();
    // A computer-controlled singer's song start, after its skill use entered Singing.
    void StartNPCMusicGame();
    void NpcSingHit(float addValue);
    void NpcCastSingSkill();
    // The common start of a song from a slot: Singing, the clip "Sing", "Arena_Sing" through the
    // network component, Sing_Index. The caller sets the slot's cooldown, then calls StartMusicGame
    // (own fighter) or StartNPCMusicGame (AI).
    void BeginSinging(int singIndex);
    bool IsSongSlot(int singIndex) const;

    // ---- AI hooks ----
    // What any AI drives the fighter through: the presses repeat the own player's slot use without input.
    // A Moving fighter becomes Idle; any other state is left alone.
    void NpcIdle();
    // One frame of walking by moveDir (not normalised) at `speed`, or at `moveSpeed` when speed is outside
    // 0 to `moveSpeed`; only while Idle or Moving.
    void NpcMove(platform::Vector3 moveDir, int speed);
    // Whether a press of the slot would be accepted now; changes nothing.
    bool NpcCheckSkillQ();
    bool NpcCheckSkillW();
    bool NpcCheckSkillE();
    bool NpcCheckSkillR();
    bool NpcCheckSkillT();
    void NpcUseSkillQ();
    void NpcUseSkillW();
    void NpcUseSkillE();
    void NpcUseSkillR();
    void NpcUseSkillT();

protected:
    void WhenWoken() override;
    void Start() override;
    void WhenDestroyed() override;
    // The frame step.
    void Update() override;
    // Back on the ground plane after every frame's updates.
    void AfterUpdate() override;

private:
    static void DeclareFrameOperations(platform::OperationTable& ops);
    static void DeclareReactionOperations(platform::OperationTable& ops);
    static void DeclareSkillOperations(platform::OperationTable& ops);
    static void DeclareBuffOperations(platform::OperationTable& ops);
    static void DeclareHitOperations(platform::OperationTable& ops);
    static void DeclareSongOperations(platform::OperationTable& ops);
    static void DeclareAIOperations(platform::OperationTable& ops);

    void VoiceGate(int32_t v);
    void SendBattleEvents(int32_t v);
    void SetUpVoice();
    void SetUpSkillSlots();

    // ---- Hit volumes and attack events ----
    platform::Task _flickr();
    // The renderers a flicker tints, gathered again for each flicker into lists kept between them.
    std::vector<platform::MeshDrawer*> flickrMeshes_;
    std::vector<platform::SkinnedMeshDrawer*> flickrSkins_;

    // ---- Buffs, shields and passives ----
    void AddNewBuff(const BuffData::BuffDataInfo& row, int buffLevel);

    int32_t _currentActioneState = Idle;
};
