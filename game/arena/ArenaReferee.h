#pragma once
// The battle's rules object. So far its registration, the match state and the roster of fighters by
// battle name ("User" + actor number, "NPC" + view id), through which readers reach a fighter's status
// table; the rules themselves come with the arena.
//
//   if (ArenaReferee* referee = ArenaReferee::Instance(); referee && referee->GameState ==
//   ArenaGameState::GameStart) if (ArenaNetwork* me = referee->Find("User" + std::to_string(actor))) ...
#include <map>
#include <string>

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

protected:
    void Awake() override;
};
