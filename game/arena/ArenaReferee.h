#pragma once
// The battle's rules object. So far its registration, the match state and the roster of fighters by
// battle name ("User" + actor number, "NPC" + view id), through which readers reach a fighter's status
// table; the rules themselves come with the arena.
//
//   if (ArenaReferee* referee = ArenaReferee::Instance(); referee && referee->GameState ==
//   ArenaGameState::GameStart) if (ArenaNetwork* me = referee->Find("User" + std::to_string(actor))) ...
#include <map>
#include <string>

#include "game/data/tables/SongData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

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
    // Registered when its object wakes; null outside a battle scene.
    static ArenaReferee* Instance();

    ArenaGameState GameState = ArenaGameState::Waiting;
    bool isPVP = false;
    std::map<std::string, platform::Handle<ArenaNetwork>> actorNetwork;

    // Enters the component under the name, replacing an earlier entry (logged as an error).
    void RegisterActor(const std::string& actorName, ArenaNetwork* component);
    // Null when the name is not registered or its component is gone.
    ArenaNetwork* Find(const std::string& actorName) const;

    // Per fighter name, this battle's sum of the HP changes it caused: damage (0 or less) and healing.
    std::map<std::string, int> totalDamage, totalHeal;
    // 0 for a fighter without a tally.
    int GetTotalDamage(const std::string& actorName) const;
    int GetTotalHeal(const std::string& actorName) const;
    // A debugging aid: every fighter's damage and healing totals, to the log.
    void ShowDamageLog() const;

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

protected:
    void Awake() override;

private:
    // "Arena_SingFX" for every stage of the song whose threshold lies in (power, power + add].
    void SendCrossedStages(const std::string& targetName, float power, float add);
};
