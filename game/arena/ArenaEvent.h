#pragma once
// The stage script interpreter: the scene singleton beside ArenaMain and ArenaReferee, sharing their
// network view. Every client loads the script and counts the game clock (only in GameStart); the master
// client alone decides which events run and spreads their effects as remote calls, while the others
// mirror each event's flags, run counters and pending timers, so a new master in a player-versus-player
// match carries on from them. A call sent to all runs on the sender before the send returns, which the
// run counters rely on when two triggers fall in one frame.
//
//   if (ArenaEvent* script = ArenaEvent::Instance()) {
//       script->Init("Stage_1_1");               // at warm-up, on every client
//       float shown = script->gameTime;           // the HUD clock
//       script->NPCDead(npcId);                   // the referee, on the master client
//   }
//   std::vector<int> enemies = ArenaEvent::GetNPCList("Stage_1_1");
#include <map>
#include <string>
#include <vector>

#include "game/arena/ArenaEventScript.h"
#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"

namespace platform::net {
struct MessageInfo;
}  // namespace platform::net

class ArenaEvent : public platform::Component {
public:
    // Registered when its object wakes, cleared when that object is destroyed; null outside a battle.
    static ArenaEvent* Instance();

    // Ids from here on are the generated warnings before a timed clear or failure.
    static constexpr int32_t kFirstWarningID = 90000000;
    // A timed clear or failure later than this gets a warning this long before it.
    static constexpr float kWarningLead = 60;
    // The caption number of that warning's "TipC_" and "TipS_" keys.
    static constexpr int32_t kWarningCaption = 13;

    std::string eventName;
    std::vector<ArenaEventData> eventList;
    // The game clock in seconds: 0 after Init, counted only in GameStart.
    float gameTime = 0;
    // Positions in eventList of the absolute events the clock fires, in the order registered.
    std::vector<size_t> absoluteEventIndex;
    // The pending runs, in the order added: due game-clock time and event id.
    std::vector<float> eventQueueTime;
    std::vector<int32_t> eventQueueEventID;
    // Run counter by event id.
    std::map<int32_t, int> eventNumberSaved;

    // Loads the named script and prepares it (on every client, at warm-up).
    void Init(const std::string& rEventName);
    // Runs one event (master client only).
    void GoEvent(int32_t eventID, bool checkTime);
    // The event listens for its trigger; with GoOrNot it also runs (its relative delay still applies).
    void ActiveEvent(int32_t eventID, bool GoOrNot);
    void OpenEvent(int32_t eventID);
    void CloseEvent(int32_t eventID);
    // A computer-controlled fighter of that NPC id died: kill triggers, then, once no enemy stands, the
    // no-enemy triggers. Nothing on other clients than the master.
    void NPCDead(int NPCID);

    // The distinct NPC ids the named script spawns, in order of first appearance.
    static std::vector<int> GetNPCList(const std::string& rEventName);

    // The mirror handlers (the master gets its own calls to all too). The queue takes an entry only with a
    // due time above 0 for an event of the script; a savedTime of 1 or more sets the run counter.
    void Arena_AddEventQueueTimer(float eventTime, int32_t eventID, int32_t savedTime,
                                  const platform::net::MessageInfo&);
    void Arena_ActiveEvent(int32_t eventID, const platform::net::MessageInfo&);
    void Arena_OpenEvent(int32_t eventID, const platform::net::MessageInfo&);
    // A close (activeNext false) also stops the event listening; a finish (true) makes the next one listen.
    void Arena_CloseEvent(int32_t eventID, bool activeNext, const platform::net::MessageInfo&);
    static void DeclareOperations(platform::OperationTable& ops);

    // The first record of the id, or null.
    ArenaEventData* FindEvent(int32_t eventID);

protected:
    void WhenWoken() override;
    void Update() override;
    void WhenDestroyed() override;

private:
    bool IsMaster() const;
    void QueueTimer(float eventTime, int32_t eventID, int savedTime);
    void DropPassedTimers();
    // The effect, then the next loop run or the finish and its chain.
    void Run(ArenaEventData& event);
    void Effect(const ArenaEventData& event);
    void RespawnNPC(const ArenaEventData& event);
    void Preload();
    void RegisterAbsoluteEvents();
    // Applies the mirrored queue entry and counter on this client.
    void AddQueueEntry(float eventTime, int32_t eventID, int savedTime);
    void EndMatch(bool won);

    // Ids running now (their effect or the chain after it), innermost last.
    std::vector<int32_t> running_;
    // The events of a cycle cut in this frame; they run again from the next frame on.
    std::vector<int32_t> cycled_;
};
