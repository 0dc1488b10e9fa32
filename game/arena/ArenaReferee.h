#pragma once
// The battle's rules object, on the battle scene's object beside the controller: the match state, the
// roster of fighters by battle name ("User" + actor number, "NPC" + view id) with the players' names and
// ranks, the three status changes every rule goes through (HP with a fighter's death, SP, shields), hit
// resolution with the damage formula, the damage log with its totals, passive skills, and the local
// singer's power.
// Every client runs the same change for the same remote call; the fighter's owner streams its table.
// `logRefesh`, `RegistLogRefresh` and "Duplicate Register Actor ! : " keep their historic spelling.
//
//   if (ArenaReferee* referee = ArenaReferee::Instance(); referee && referee->GameState ==
//   ArenaGameState::GameStart) if (ArenaNetwork* me = referee->Find("User" + std::to_string(actor))) ...
//   referee->Arena_ChangeHP("NPC12", -120);            // damage; healing is positive
//   int delta = referee->Arena_BeHitted("User1", "NPC12", skillID);
#include <functional>
#include <map>
#include <set>
#include <string>

#include "game/arena/DamageLog.h"
#include "game/data/tables/PassiveData.h"
#include "game/data/tables/SongData.h"
#include "platform/core/OrderedMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/multiplayer/MultiplayerClient.h"

class ActionActor;
class ArenaNetwork;

enum class ArenaGameState : int {
    Waiting = 0,
    Ready = 1,
    GameStart = 2,
    EventBossCamera = 3,
    Result = 20,
    MatchMaking = 30,
    ReturnLobby = 56,
};

class ArenaReferee : public platform::Component {
public:
    using DamageLog = ArenaDamageLog;
    using Callback = std::function<void()>;

    // Registered when its object wakes; null outside a battle scene.
    static ArenaReferee* Instance();

    ArenaGameState GameState = ArenaGameState::Waiting;
    // Room events 1 and 2 go to every member, the raiser included.
    platform::net::EventTarget ToAllPlayerOption = platform::net::EventTarget::All;
    std::map<std::string, platform::Handle<ArenaNetwork>> actorNetwork;
    // Set once at warm-up: the room is a player-versus-player one.
    bool isPVP = false;
    // Seconds to the referee clock's next whole-second step.
    float CB_AddSP = 1;

    // ---- Roster ----
    // Enters the component under the name; a name already there is logged as an error and the newer
    // component kept.
    void RegisterActor(const std::string& actorName, ArenaNetwork* component);
    // Null when the name is not registered or its component is gone.
    ArenaNetwork* Find(const std::string& actorName) const;
    // Player fighter name → nickname and "RankLevel", for every member at warm-up (spectators too), in
    // the room's member order. Later joiners and leavers do not change them.
    platform::OrderedTextMap playerList;
    platform::OrderedMap<int> playerRankLevelList;
    void UpdatePlayerList();
    // "User" + the local actor number.
    static std::string LocalFighterName();

    // ---- Status changes ----
    // Each is a no-op for a name outside the roster, a fighter that is Down, or (HP, SP) a table without
    // the key. HP and SP are kept within 0 and their maximum.
    void Arena_ChangeSP(const std::string& targetName, int value);
    // At 0 the death steps run: the owner puts the fighter Down, the master reports a computer-controlled
    // fighter to the stage script, revive offers, star counters, buffs cleared, enemy computer-controlled
    // fighters leave the roster, the wipe-out check. They run once per life: only a revive lets a fighter
    // die again.
    void Arena_ChangeHP(const std::string& targetName, int value);
    // Negative wears a shield down. A computer-controlled fighter's shield is its "Shield" status, broken
    // by the master client ("Arena_ShieldBreak" and the stun); a player's is its SHIELD buff, broken on
    // every client with the row's stun and follow-up buffs.
    void Arena_ChangeShield(const std::string& targetName, int value);

    // ---- Revive, leaving and the verdict ----
    // A fighter that may still be revived gets its full HP back and stands up; its death may count again.
    void Arena_Revive(const std::string& targetName, ArenaNetwork* targetArenaNetwork);
    // Out for good: no revive, Down, HP 0.
    void Arena_OutOfGame(const std::string& targetName, ArenaNetwork* targetArenaNetwork);
    // The master client's wipe-out verdict, leaving out the player of actor number ignoreID (-1: none).
    void Arena_DeathmatchWinOrLose(int ignoreID);
    // "Arena_PVPLose" for the team, 3 s of game time later.
    void DelayToSendPVPLose(int loseTeamID);

    // ---- Hits ----
    // The signed HP change of an ordinary skill hit, applied here: stats and buffs, the channels, the
    // shield, HP, passives, star counters, the local singer's gauges, buffs and the log. 0 when either
    // name is not registered or an input is missing.
    int Arena_BeHitted(const std::string& sourceName, const std::string& targetName, int skillID);
    // The same hit on a fighter this client already sees Down or gone from the roster: its owner's word
    // can overtake a hit on its way, and the hit's reporter judged it standing. The change no longer
    // applies, but the hit is logged and counted for the stars, as on every other client.
    int Arena_BeHittedLate(const std::string& sourceName, const std::string& targetName, int skillID);
    // A song hit of the singer's strength: positive damages, negative heals.
    int Arena_BeSingHitted(const std::string& sourceName, const std::string& targetName, int skillID,
                           int singPower);
    // The same song hit on a fighter this client already sees Down: logged, not applied.
    int Arena_BeSingHittedLate(const std::string& sourceName, const std::string& targetName, int skillID,
                               int singPower);

    // ---- Damage log ----
    std::vector<DamageLog> damageLog;
    static constexpr size_t kDamageLogRoom = 8192;
    // Per fighter name, the sums of its logged HP changes: dealt (0 or less), healing given, taken (0 or
    // less); per skill id text the net sum. Keys in the order first logged.
    platform::OrderedMap<int> totalDamage, totalHeal, totalBeDamaged, totalSkillDamage;
    std::map<std::string, Callback> logRefesh;
    void InitDamageLog();
    void AddDamageLog(const DamageLog& aDL);
    // Told after each event whose source is the fighter; a second one replaces the first (warned).
    void RegistLogRefresh(const std::string& targetName, Callback _callback);
    // 0 for a fighter without a tally.
    int GetTotalDamage(const std::string& targetName) const;
    int GetTotalHeal(const std::string& targetName) const;
    int GetTotalBeDamaged(const std::string& targetName) const;
    // The battle log sent with the stage's exit report: compact, ASCII-only JSON.
    std::string ReturnBattleLog() const;
    // The roster, the log and the totals, to the information log.
    void ShowDamageLog() const;

    // ---- Songs ----
    // The local player's current song: its power (0 at each song start, at most 99999), the gauge the
    // song favours ("Alpha", "Beta", "Gamma") and the song row.
    float SingPower = 0;
    std::string SingType;
    const SongData::SongDataInfo* ssDataInfo = nullptr;
    // A new song of the skill step: power 0, the favoured gauge, and "Arena_SingFX" for each stage that
    // shows from the start.
    void SingReset(const std::string& targetName, int skillID);
    // One judged note of grade 1 (Good) to 3 (Perfect) on the gauge typeName: raises the power by the
    // gauge's value (doubled on the song's own gauge, more with the singer's buffs), shows each stage it
    // crosses, and spends part of the gauge. Nothing for a fighter that is not registered.
    void SingHit(const std::string& targetName, const std::string& typeName, int buttonIndex);
    // Steady power while singing: shows each stage it crosses; at most 99999.
    void SingAdd(const std::string& targetName, float addValue);

    // ---- Clock ----
    // Every passive of every registered fighter, once; the clock's last step in each GameStart frame.
    void HandlePassiveSkill();
    // Each trigger buff of the row at level 1, in list order: skipped when isCheckHas and already held;
    // with SendPacket as "Arena_AddBuff" to every client (the sender's own fighter), else on targetAA here.
    void AddAllPassiveTriggerBuff(ActionActor& targetAA, const PassiveData::PassiveDataInfo& passiveDataInfo,
                                  bool isCheckHas, bool SendPacket);
    // Each trigger buff of the row, held or not: "Arena_RemoveBuff" with SendPacket, else from targetAA.
    void RemoveAllPassiveTriggerBuff(ActionActor& targetAA, const PassiveData::PassiveDataInfo& passiveDataInfo,
                                     bool SendPacket);

protected:
    void WhenWoken() override;
    void Start() override;
    // The clock, only in GameStart: song charge, whole-second regeneration, buff ticks, passives.
    void Update() override;

private:
    int ResolveHit(const std::string& sourceName, const std::string& targetName, int skillID, bool late);
    int ResolveSingHit(const std::string& sourceName, const std::string& targetName, int skillID, int singPower,
                       bool late);
    // The roster's component, else (a fighter that fell on this client and has left the roster since) its
    // fighter object's while that stands in the scene.
    ArenaNetwork* FindForHit(const std::string& actorName) const;
    // "Arena_SingFX" for every stage of the song whose threshold lies in (power, power + add].
    void SendCrossedStages(const std::string& targetName, float power, float add);
    void RunDeathSteps(const std::string& targetName, ArenaNetwork& network);
    void ChangeNPCShield(const std::string& targetName, ArenaNetwork& network, ActionActor& fighter,
                         int value);
    void ChangePlayerShield(ActionActor& fighter, int value);
    platform::Task SendPVPLoseLater(int loseTeamID);
    // The reduction factor 1 − x / (k + |x|), or 1 (warned once per battle) when k + |x| is 0.
    float Reduction(int x, int k, const char* setting);

    // The clock's parts.
    void RegenerateSP(int seconds);
    void TickBuffs(float dt);
    // Buffs of kind 4: the sum of parameter1 × Stack.
    static int SPRecoverSum(const ActionActor& fighter);
    // The roster's names at the frame's start, in a kept buffer: a tick or a passive may end a fighter,
    // which can take it out of the roster while the rules walk it.
    const std::vector<std::string>& RosterNames();
    std::vector<std::string> clockNames_;

    // Fighters whose death steps ran in this life.
    std::set<std::string> fallen_;
    bool zeroDivisorWarned_ = false;
};
