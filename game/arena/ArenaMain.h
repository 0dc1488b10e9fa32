#pragma once
// The battle scene's controller, on the scene's one shared object with the referee and the stage script:
// it reads the room's kind and stage when the scene opens, keeps the match moving from the room screen to
// the result, reacts to the realtime client (members joining and leaving, the master client changing,
// disconnection), owns the room events 1 (readiness) and 2 (player information) and handles the battle's
// remote calls, which are declared once in ArenaCalls.h. Each concern keeps its own source file
// (ArenaMainSongs.cpp, ArenaMainBuffs.cpp, ArenaMainWarmUp.cpp, ArenaMainMatch.cpp …).
//
//   if (ArenaMain* arena = ArenaMain::Instance()) arena->QuitGame();
//   ArenaMain::Instance()->UpdateRelayParam();          // properties republished, room event 2
// The misspelt names (`WaitiForChangingTimeOut`, `BeHitted`) are the system's own.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/tables/StageInfoData.h"
#include "platform/core/Math.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"
#include "platform/multiplayer/NetworkedComponent.h"

namespace platform {
class CameraRig;
class CameraRigFollow;
class Scene;
class TextLabel;
class DragSlider;
class AtlasImage;
}  // namespace platform
namespace platform::net {
struct EventData;
struct MessageInfo;
}  // namespace platform::net

class ActionActor;
class Clicker;
class FollowTargetFixed;
class ServerResponseObject;
class MsgBoxPanel;
class StageRewardPanel;
class StageAnalyticsPanel;
class PVPResultPanel;
class BackpackPanel;
class WeaponInformation;
class ArmorInformation;
class CardInformation;
class SystemPanel;
class UIGameRoom;

class ArenaMain : public platform::net::NetworkedComponent {
public:
    // Registered when the controller's object wakes; null whenever no battle scene is loaded.
    static ArenaMain* Instance();

    // The builder of the battle scene "20_Arena".
    static void BuildScene(platform::Scene& scene);
    // The id of the scene's shared view, which the controller, the referee and the stage script call through.
    static constexpr int kSceneViewID = 1;

    // Room events.
    static constexpr int kEventReady = 1;
    static constexpr int kEventPlayerChanged = 2;

    // Questions asked during a battle, and the failures of the operations that report over the battle.
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    // The second box: readiness and the countdown.
    platform::Handle<MsgBoxPanel> msgBox2Panel;
    // The room screen's panel, shown when the scene starts online.
    platform::Handle<platform::SceneObject> gameRoomPanel;
    // The result and statistics windows.
    platform::Handle<StageRewardPanel> stageRewardPanel;
    platform::Handle<StageAnalyticsPanel> stageAnalyticsPanel;
    platform::Handle<PVPResultPanel> pvpResultPanel;

    // The own HUD slot.
    platform::Handle<platform::DragSlider> hpSlider, spSlider;
    platform::Handle<platform::TextLabel> hpText, nameText, rankText, spText;

    // The local player's fighter once spawned.
    platform::Handle<platform::SceneObject> myGameObject;
    // The camera rig that follows the own fighter, and the anchor that follows it.
    platform::Handle<platform::CameraRig> TPCameraController;
    platform::Handle<platform::CameraRigFollow> TPFollow;
    platform::Handle<FollowTargetFixed> followTargetFixed;
    // The ally slots' name and rank labels; a slot's parent object is shown when the slot is filled.
    platform::Handle<platform::TextLabel> rankText_ally1, rankText_ally2;
    // "Arena_BeReady" calls received since the last warm-up; whether the countdown task started.
    int BeReadyPlayerNum = 0;
    bool isReadyToGo = false;
    // The last match-result poll was answered.
    bool isReadyQueryMatchResult = false;
    // The ranked room change: the waiting room left, the sub-state (0 none, 1 leaving for the match room,
    // 2 waiting in it for it to fill, 3 going back) and the members the match room must reach.
    std::string changingRoomName;
    int changingRoomState = 0;
    int changingRoomPeople = 0;
    // The room the battle was warmed up in: the exit reports name it, also once the service is gone.
    std::string battleRoomName;
    // Sent as "result" with "ExitPvP": 0 victory, -1 defeat or time-out, -2 the room change timed out; 1
    // before any result.
    int pvpResult = 1;

    // What the fighters' overhead boards show; the boards read these once fighters exist.
    bool isShowEnemyName = true;
    bool isShowEnemyHP = true;
    bool isShowAllyName = true;
    bool isShowAllyNPCHP = true;

    // Fighter names in the HUD's ally slots 1 and 2.
    std::string gameObjectName_ally1, gameObjectName_ally2;
    // Their name labels.
    platform::Handle<platform::TextLabel> nameText_ally1, nameText_ally2;

    // ---- What the referee's rules read and count
    // The local player's "Team" (5566 for a spectator) and "Class" (4 a singer) at warm-up.
    int myTeam = 0;
    int myClass = 0;
    // The stage row of a stage battle; none in player-versus-player.
    std::optional<StageInfoData::StageInfoDataInfo> stageInfo;
    // Progress on the stage's three star conditions.
    int StarConditionCount1 = 0, StarConditionCount2 = 0, StarConditionCount3 = 0;
    // Whether a star condition is met with its parameters and the battle's counter for it
    // (ArenaMainStars.cpp); a condition whose first parameter is missing is not met.
    bool IsGotStar(StageInfoData::StarConditionType starType, const std::vector<int>& param, int value) const;

    // ---- Revive offers
    platform::Handle<platform::SceneObject> RevivePanel, RevivePanel2, RevivePanel3;
    // Seconds left of the own offer and its deadline, and of the two ally offers; 0 when none runs.
    float ReviveTime = 0, ReviveRealTime = 0, ReviveTime2 = 0, ReviveTime3 = 0;
    // The own offer, when the local player's fighter falls in a stage.
    void OpenRevivePanel();
    // The offers of ally slots 1 and 2; nothing for a computer-controlled companion.
    void OpenRevivePanel2();
    void OpenRevivePanel3();

    // ---- The battle HUD's step and panels (ArenaMainHud.cpp), the revive offers' messages, countdowns
    // and payment (ArenaMainReviveOffer.cpp)
    // The ally slots' bars.
    platform::Handle<platform::DragSlider> hpSlider_ally1, spSlider_ally1, hpSlider_ally2, spSlider_ally2;
    // The auto-play button: white while the own fighter plays itself, grey otherwise.
    platform::Handle<platform::AtlasImage> AutoPlaySprite;
    platform::Handle<platform::TextLabel> AutoPlayLabel;
    // The game time seen by the previous HUD step.
    float lastTime = 0;
    // The top UI root, which the equipment dialogs are made under, and the dialogs, made on first use.
    platform::Handle<platform::SceneObject> OpenUITopTransform;
    platform::Handle<BackpackPanel> backpackPanel;
    platform::Handle<WeaponInformation> weaponInformation;
    platform::Handle<ArmorInformation> armorInformation;
    platform::Handle<CardInformation> cardInformation;
    platform::Handle<SystemPanel> systemPanel;
    // The HUD step, only in Ready, GameStart and Result: the own and ally bars, the announcer's
    // 5- and 10-minute lines, the clock, then the revive countdowns.
    void Update() override;
    // Flips the own fighter's computer control.
    void AutoPlay();
    void AutoPlay(platform::SceneObject* pressed);
    // Clears the own fighter's camera lock-on.
    void UnLock();
    void UnLock(platform::SceneObject* pressed);
    // The equipment scene over a battle: the backpack (made once, closed) and the read-only dialogs.
    void CreateBackpackPanel();
    void OpenWeaponInformation(const std::string& weaponUID);
    void OpenWeaponInformation(const ClientDataRecords::Weapon& weaponData);
    void OpenArmorInformation(const std::string& armorUID);
    void OpenArmorInformation(const ClientDataRecords::Armor& armorData);
    void OpenCardInformation(const std::string& cardUID);
    void OpenCardInformation(const ClientDataRecords::Card& cardData);
    // The settings screen in its battle form, and the statistics window.
    void OpenSystemPanel();
    void OpenSystemPanel(platform::SceneObject* pressed);
    void OpenStageAnalyticsPanel(platform::SceneObject* pressed);
    // The master client's capture-point watcher: a new point after ten idle seconds of GameStart. Nothing
    // in the match flow starts it.
    platform::Task ArenaEventListen();
    // Lays out the HUD's bars, icons, buttons, clock labels, revive offers and panels in the battle scene.
    static void BuildHud(platform::SceneObject& uiRoot, platform::SceneObject& hud, ArenaMain& arena,
                         UIGameRoom& room);
    // The revive offers' labels; an ally message's parent is shown and hidden with it.
    platform::Handle<platform::TextLabel> ReviveMsgLabel, ReviveTimeLabel;
    platform::Handle<platform::TextLabel> ReviveMsgLabel2_1, ReviveMsgLabel2_2, ReviveTimeLabel2;
    platform::Handle<platform::TextLabel> ReviveMsgLabel3_1, ReviveMsgLabel3_2, ReviveTimeLabel3;
    // The pay buttons: the own offer's, and the ally offers' (the first tap asks again).
    void RequestReviveInBattle(platform::SceneObject* pressed);
    void RequestReviveAlly1(platform::SceneObject* pressed);
    void RequestReviveAlly2(platform::SceneObject* pressed);
    // A question-box form of the own offer; DoNothing is its No.
    void AskReviveInBattle();
    void DoNothing(platform::SceneObject* pressed);
    void OnReviveInBattle(const std::shared_ptr<ServerResponseObject>& reply);
    // Every client: the offers closed, the tip, every player's fighter revived (offline the companions).
    void Arena_ReviveInBattle(const platform::net::MessageInfo& info);
    // The three countdowns and the own deadline, advanced by the HUD step.
    void AdvanceReviveCountdowns(float dt);
    static void DeclareHudOperations(platform::OperationTable& ops);

    // The named fighter, unless it is Down, gets the buff at level 1 or loses it; the source is not read
    // and nothing is sent.
    void AddBuff(const std::string& sourceName, const std::string& targetName, int buffID);
    void RemoveBuff(const std::string& sourceName, const std::string& targetName, int buffID);
    // The HUD's buff icons of the own fighter and of the ally slots 1 and 2; set by the battle's HUD.
    std::vector<platform::Handle<platform::AtlasImage>> buffIcons, buffIcons_ally1, buffIcons_ally2;
    // Redraws the icons of `slot` (0 the own fighter, 1 and 2 the allies) from the fighter's buffs that
    // show an icon, in pool order; the rest are hidden.
    void RefreshBuffUI(int slot, ActionActor& fighter);

    void UpdateShowOrNot(bool isShowEnemyName, bool isShowEnemyHP, bool isShowAllyName, bool isShowAllyNPCHP);
    // Stops the controller's tasks and disconnects from the realtime service; leaving the battle follows
    // from the disconnection. The second form is bound to buttons and box callbacks (the object is not read).
    void QuitGame();
    void QuitGame(platform::SceneObject* pressed);
    // Set by QuitGame: the disconnection that follows ends the battle whatever its state.
    bool quitting = false;
    // Republishes the local player's properties ("Team" 0, "Ready" false) and raises room event 2 to all.
    void UpdateRelayParam();

    // ---- The match flow's operations, each completed in its own source file.
    // The room screen's start: a member toggles its readiness, the master client starts the match.
    void RequestGameStart();
    // The master client's ranked sign-up and its reply; the pairing poll (one request in flight, the next
    // 1 s after each reply) and its reply; any member's cancellation (the second form for the waiting box's
    // button) and its reply.
    void SignUpMatch();
    void OnSignUpMatch();
    platform::Task QueryMatchResult();
    void OnQueryMatchResult(const std::shared_ptr<ServerResponseObject>& reply);
    void CancelMatch();
    void CancelMatch(platform::SceneObject* pressed);
    void OnCancelMatch(const std::shared_ptr<ServerResponseObject>& reply);
    // The room change's time-out: "arenaChangingRoomTimeOut" seconds of real time, then every frame on the
    // master client while the match room is incomplete.
    platform::Task WaitiForChangingTimeOut();
    // The ranked exit report, then the way back.
    void SendExitPVP();
    // After a ranked match: back to the waiting room, or out when there is none.
    void BackToWaitingRoom();
    // The master client asks the game server to enter the stage; the warm-up follows its reply. The
    // second form is the retry button's (the object is not read).
    void SendEnterBattle();
    void SendEnterBattle(platform::SceneObject* pressed);
    void OnEnterBattle(const std::shared_ptr<ServerResponseObject>& reply);
    // Tells every client that this one has entered the battle (the room screen's go-sequence ends so).
    void BeReady();
    // The countdown after every member reported ready; sends "Arena_GameStart" on the master client.
    platform::Task ReadyToGo();
    // The room screen's three player slots, and their ready marks.
    void RefreshUIGameRoomPlayer();
    void RefreshUIGameRoomPlayerReady();

    // ---- The realtime client's reports
    void RoomJoined() override;
    void RoomCreated() override;
    void RoomLeft() override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void ConnectFailed(int code) override;
    void ConnectedToService() override;
    void PlayerArrived(const platform::net::NetPlayer& player) override;
    void PlayerDeparted(const platform::net::NetPlayer& player) override;
    void RoomHostChanged(const platform::net::NetPlayer& newMaster) override;
    void OnEventCallback(const platform::net::EventData& event);
    // The room-change time-out task, stopped and started anew, or stopped.
    void RestartChangingTimeOut();
    void StopChangingTimeOut();

    // Tells every client of a skill hit ("Arena_BeHitted", song power 0), unless the target is missing or
    // down, appearing or being knocked about; a target in its counter stance gets "Arena_BeCountered".
    void BeHitted(const std::string& sourceName, const std::string& targetName,
                  platform::Vector3 sourcePosition, int skillID);

    // ---- Hits, buffs, shields, tips, chat and capture points (ArenaMainHits.cpp)
    // "Arena_Chat" and "Arena_ConquestBuffPoint" to every client.
    void Chat(const std::string& chatText);
    void ConquestBuffPoint(const std::string& buffPointName, const std::string& targetName);
    // One hit on this client: its effect, the referee's rules, then the target's reactions.
    void Arena_BeHitted(std::string sourceName, std::string targetName, platform::Vector3 sourcePosition,
                        int32_t skillID, int32_t singPower, const platform::net::MessageInfo& info);
    // A hit on a counter stance: no damage; the stance's first hit is answered.
    void Arena_BeCountered(std::string sourceName, std::string targetName, platform::Vector3 sourcePosition,
                           int32_t skillID, const platform::net::MessageInfo& info);
    // The sender's own fighter gets or loses the buff at level 1.
    void Arena_AddBuff(int32_t buffID, const platform::net::MessageInfo& info);
    void Arena_RemoveBuff(int32_t buffID, const platform::net::MessageInfo& info);
    // A computer-controlled fighter's broken shield: its buffs, effect, tip and timed restore.
    void Arena_ShieldBreak(std::string targetName, const platform::net::MessageInfo& info);
    // Waits, then refills the shield on this client only.
    platform::Task ShieldRestore(std::string targetName, float restoreTime);
    void Arena_ShowTip(bool isPositive, std::string TipC, std::string TipS, const platform::net::MessageInfo& info);
    // A buff for a group of the roster: 0 players, 1 allied and 2 enemy computer-controlled fighters
    // (only those of NPC id npcID unless it is 0).
    void Arena_EventBuff(uint8_t target, int32_t buffID, int32_t npcID, const platform::net::MessageInfo& info);
    void Arena_OutOfGame(std::string targetName, const platform::net::MessageInfo& info);
    // "nickname:text" in the room screen's chat.
    void Arena_Chat(std::string chatText, const platform::net::MessageInfo& info);
    void Arena_ConquestBuffPoint(std::string buffPointName, std::string targetName,
                                 const platform::net::MessageInfo& info);
    void Arena_RespawnBuffPoint(int32_t buffPointID, int32_t buffID, const platform::net::MessageInfo& info);

    // ---- Songs
    // The own singer's beat panel, inactive except while the local player sings.
    platform::Handle<Clicker> MusicGameMain;
    // The stage music, or none.
    platform::AudioClipPtr BGMAudioClip;
    // The fighter HUD, the lock button and the five skill buttons, shown and hidden together.
    platform::Handle<platform::SceneObject> FighterUI, LockButton;
    platform::Handle<platform::SceneObject> QButton, WButton, EButton, RButton, TButton;
    void HandleFightUI(bool show);
    // Tells every client of a song hit ("Arena_BeHitted" with the power), unless no object has the target's
    // name or that fighter is down or appearing; a target in its counter stance gets "Arena_BeCountered".
    void BeSingHitted(const std::string& sourceName, const std::string& targetName,
                      platform::Vector3 sourcePosition, int skillID, int power);
    // "Arena_SyncSingPower" to every client.
    void SyncSingPower(int team, int power);
    // A charge effect on a registered fighter, retired once it stops singing.
    void Arena_SingFX(std::string targetName, std::string chargePrefabName, const platform::net::MessageInfo& info);
    // Team-mates that are not singers show the power in their sync panel.
    void Arena_SyncSingPower(int32_t team, int32_t power, const platform::net::MessageInfo& info);
    // The local player's team gets its stage music back.
    void Arena_StopSong(int32_t team, const platform::net::MessageInfo& info);

    // ---- Warm-up, spawning and the start (every client)
    void Arena_GameWarmUp(const platform::net::MessageInfo& info);
    // Another member's fighter; a view id that is not the sender's, or a map that does not parse, spawns
    // nothing.
    void Arena_SpawnPlayer(int32_t newViewID, std::string statusJson,
                           const platform::net::MessageInfo& info);
    void Arena_SpawnNPC(int32_t newNPCID, int32_t newRespawnID, int32_t newViewID,
                        const platform::net::MessageInfo& info);
    void Arena_SpawnSceneObject(std::string objectPrefabName, const platform::net::MessageInfo& info);
    void Arena_BeReady(const platform::net::MessageInfo& info);
    void Arena_GameStart(const platform::net::MessageInfo& info);
    // A battle fighter from an avatar map on the view id, initialised; null when the map builds nothing.
    platform::SceneObject* SpawnPlayer(int viewID, const std::string& avatarMap);

    // ---- Ranked matchmaking (every client)
    // The master client's ranked sign-up was accepted: every member keeps the team's id and waits.
    void Arena_SignUpMatchStart(std::string pvpTeamUID, const platform::net::MessageInfo& info);
    void Arena_SignUpMatchResult(std::string roomUID, std::vector<std::string> team0UID,
                                 std::vector<std::string> team1UID, const platform::net::MessageInfo& info);
    void Arena_SignUpMatchCancel(const platform::net::MessageInfo& info);
    void Arena_WaitiForChangingTimeOut(const platform::net::MessageInfo& info);

    // ---- The end: verdicts, exit reports and result sequences (ArenaMainEnd.cpp, ArenaMainResult.cpp)
    // The stage script's clear and failure: the master client tells every client; others do nothing.
    void Victory();
    void DefeatForce();
    // Every client: the match state Result and the sequence of the room's kind. A verdict after the
    // match has ended is ignored.
    void Arena_Victory(const platform::net::MessageInfo& info);
    void Arena_Defeat(const platform::net::MessageInfo& info);
    // Player-versus-player rooms only, and only the first verdict in GameStart.
    void Arena_PVPLose(int32_t loseTeamID, const platform::net::MessageInfo& info);
    // The members (actor numbers) whose hit reports have all arrived here since the stage's verdict: the
    // exit report waits for them, so that every client's totals, and the master's battle log, hold the
    // same hits.
    std::vector<int> reportsClosed;
    void Arena_ReportsClosed(const platform::net::MessageInfo& info);
    // The stage's exit report: the earned conditions in slot order and, from the master client only, the
    // battle log. The second forms are the retry buttons' (the object is not read).
    void SendExitBattle();
    void SendExitBattle(platform::SceneObject* pressed);
    // The room an exit report names.
    std::string ReportedRoom() const;
    void OnExitBattle(const std::shared_ptr<ServerResponseObject>& reply);
    void SendExitPVP(platform::SceneObject* pressed);
    void OnExitPVP(const std::shared_ptr<ServerResponseObject>& reply);
    // The result sequences, run as tasks on the controller.
    platform::Task ShowReward();
    platform::Task ShowPVPVictory();
    platform::Task ShowPVPDefeat();
    platform::Task ShowPVPTimeOut();
    platform::Task ShowTimeOut();
    platform::Task ShowDefeat();
    // A boss's entrance: the camera flies to the anchor "Camera" + cameraIndex and back, the match held in
    // EventBossCamera meanwhile.
    platform::Task BossCamera(platform::Handle<ActionActor> target, int cameraIndex);

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenWoken() override;
    void Start() override;
    void WhenDestroyed() override;

private:
    static void DeclareHitOperations(platform::OperationTable& ops);
    // The room-change completion shared by the joined, member-joined, member-left and master reports.
    void WarmUpWhenRoomComplete();
    // In the match room: "Team" 1 again for a player of the pairing's second team.
    void KeepPairedTeam();
    // The caption in the scene's box, then QuitGame 3 s later.
    void QuitLater(const char* captionKey);
    platform::Task DelayToQuitGame(double seconds);
    void AddRoomChat(const std::string& line);
    void PlaceOwnFighter(platform::SceneObject& fighter, const std::string& anchorName);
    // Ally slot 1 or 2: the fighter name, the name label and, when given, the rank label.
    void FillAllySlot(int slot, const std::string& fighterName, const std::string& name,
                      const std::string* rank);
    void FillAllySlotsFromMembers(bool withRank);
    // Single play's computer-controlled allies of the stage.
    void SpawnAllies();
    static void DeclareEndOperations(platform::OperationTable& ops);
    // The PVP sequences' common steps: the pose, the tip, 4 s, then the custom room's way back or the
    // ranked report with the code.
    platform::Task PVPResult(bool won, const char* tipKey, int rankedCode);
    platform::Task StageFailed(const char* tipKey);
    bool InBattleScene() const;
    int eventReceiver_ = 0;
    // The members whose "Arena_BeReady" was counted since the last warm-up.
    std::vector<int> beReadyActors_;
    // The fighters a stage-script buff reaches, gathered anew for each one into this kept list.
    std::vector<platform::Handle<ActionActor>> eventBuffTargets_;
    bool leadsTheMatch_ = false;
    platform::TaskHandle queryMatchResult_, waitiForChangingTimeOut_;
};
