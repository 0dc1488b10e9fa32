/*
 * Runs a battle's scripted events on the room host and copies their state to the other clients.
 * Init loads the script, fills the NPC pool and registers the clock events; from then on Update
 * advances the clock and passes due events to GoEvent, as NPCDead does for deaths. GoEvent queues
 * a relative delay or calls Run, which applies the effect and then queues another loop run or
 * finishes and activates the next event. Changes go out as remote calls, and the host's own
 * receipt of them is what fills its timer queue and moves its run counters.
 */
#include "game/arena/ArenaEvent.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// Held by the engine and not in a static variable, so several client engines in one process each
// have their own script.
struct ArenaEventSlot {
    platform::Handle<ArenaEvent> instance;
};

// Values of timeType. An absolute timeValue is a reading of the game clock; a relative one is a
// delay added to the clock when the event is triggered.
constexpr uint8_t kAbsolute = 1;
constexpr uint8_t kRelative = 0;
// A spawn takes a scene view id, and no more than this many scene views live at once.
constexpr int kMaxSpawnsPerRun = platform::net::kViewIdsPerActor - 1;

void NoEvent(int32_t eventID) {
    platform::Log::Warning("No EventID : " + std::to_string(eventID));
}

}  // namespace

ArenaEvent* ArenaEvent::Instance() {
    return platform::Engine::Require().Single<ArenaEventSlot>().instance.Get();
}

void ArenaEvent::WhenWoken() {
    platform::Engine::Require().Single<ArenaEventSlot>().instance = HandleOf<ArenaEvent>();
}

void ArenaEvent::WhenDestroyed() {
    auto& slot = platform::Engine::Require().Single<ArenaEventSlot>();
    // Clears the slot only if it still names this object, so a successor that woke before this one
    // was destroyed stays registered.
    if (slot.instance.Get() == this) slot.instance = {};
}

// Only the calls that mirror script state are bound here. Effect calls such as Arena_SpawnNPC and
// Arena_ShowTip are sent from this class but have no handler in it.
void ArenaEvent::DeclareOperations(platform::OperationTable& ops) {
    ArenaCalls::Bind<"Arena_AddEventQueueTimer">(ops, &ArenaEvent::Arena_AddEventQueueTimer);
    ArenaCalls::Bind<"Arena_ActiveEvent">(ops, &ArenaEvent::Arena_ActiveEvent);
    ArenaCalls::Bind<"Arena_OpenEvent">(ops, &ArenaEvent::Arena_OpenEvent);
    ArenaCalls::Bind<"Arena_CloseEvent">(ops, &ArenaEvent::Arena_CloseEvent);
}

// Outside a room this is false even in offline mode, so no event runs there.
bool ArenaEvent::IsMaster() const {
    const auto& client = platform::net::MultiplayerClient::Get();
    return client.InRoom() && (client.OfflineMode() || client.IsRoomHost());
}

// The pointer leads into eventList and is lost when that vector grows, so don't hold it across an
// append.
ArenaEventData* ArenaEvent::FindEvent(int32_t eventID) {
    for (ArenaEventData& e : eventList)
        if (e.eventID == eventID) return &e;
    return nullptr;
}

std::vector<int> ArenaEvent::GetNPCList(const std::string& rEventName) {
    return ArenaEventScript::SpawnedNPCs(ArenaEventScript::Load(rEventName));
}

// ---- Loading

void ArenaEvent::Init(const std::string& rEventName) {
    eventName = rEventName;
    eventList = ArenaEventScript::Load(rEventName);
    // The clock is reset and the pool filled before registration, because RegisterAbsoluteEvents
    // can run events of time 0 at once, and those may spawn NPCs or queue delays counted from
    // gameTime.
    gameTime = 0;
    Preload();
    RegisterAbsoluteEvents();
}

void ArenaEvent::Preload() {
    // Summed per NPC id, in order of first appearance, so every client pools alike.
    std::vector<std::pair<int32_t, int64_t>> counts;
    for (const ArenaEventData& e : eventList) {
        // PRELOAD_NPC matters only here: it adds copies to the pool and has no effect when it
        // runs. Both types hold the NPC id in eventParam1 and the number of copies in eventParam2;
        // loop runs are not multiplied in.
        if (e.eventType != ArenaEventCode::RESPAWN_NPC && e.eventType != ArenaEventCode::PRELOAD_NPC)
            continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == e.eventParam1; });
        if (it == counts.end())
            counts.emplace_back(e.eventParam1, e.eventParam2);
        else
            it->second += e.eventParam2;
    }
    PoolManager* pool = PoolManager::GetInstance();
    for (const auto& [npcID, sum] : counts) {
        const NPCData::NPCDataInfo* row = NPCData::GetInstance().GetNPCDataInfo(npcID);
        // An id without a data row, or a sum of zero or less, pools nothing.
        if (!row || sum <= 0 || !pool) continue;
        // The sum is kept in 64 bits and capped before the cast, so large counts added together
        // can't overflow the int.
        int amount = static_cast<int>(std::min<int64_t>(sum, kMaxSpawnsPerRun));
        if (amount < sum)
            platform::Log::Warning("Stage script pools " + std::to_string(amount) + " copies of NPC " +
                                   std::to_string(npcID) + ", not " + std::to_string(sum));
        if (FileManager::TemplatePtr tpl = FileManager::LoadNPC(row->prefabName))
            pool->PreLoadObject(tpl.get(), amount, true);
    }
}

void ArenaEvent::RegisterAbsoluteEvents() {
    // The length is read again each round: the warnings appended here are walked and registered too.
    for (size_t i = 0; i < eventList.size(); ++i) {
        if (eventList[i].timeType != kAbsolute) continue;
        // An event at time 0 runs during loading, on the master only, and is not registered with
        // the clock. The other clients learn of it through the calls it sends.
        if (eventList[i].timeValue == 0) {
            if (IsMaster()) GoEvent(eventList[i].eventID, false);
            continue;
        }
        eventList[i].isAvailability = true;
        // A position is stored and not a pointer, since the warnings appended below may move the
        // vector's storage.
        absoluteEventIndex.push_back(i);
        const ArenaEventCode type = eventList[i].eventType;
        // With a lead of 60, a clear at 90 gets a warning at 30, while one at exactly 60 gets
        // none.
        if ((type != ArenaEventCode::GAME_CLEAR && type != ArenaEventCode::GAME_OVER) ||
            !(eventList[i].timeValue > kWarningLead))
            continue;
        ArenaEventData warning;
        // Warnings are appended, so the last record holds the newest generated id: the first
        // becomes 90000000, the next 90000001. Each client walks the same script in the same order
        // and so arrives at the same ids, which the remote calls rely on.
        const int32_t lastID = eventList.back().eventID;
        if (lastID >= kFirstWarningID) {
            // One more would overflow the id. Only the warning is skipped; the clear or failure
            // itself is already registered.
            if (lastID == std::numeric_limits<int32_t>::max()) {
                platform::Log::Error("Stage script " + eventName +
                                     ": no id left for the warning before event " +
                                     std::to_string(eventList[i].eventID));
                continue;
            }
            warning.eventID = lastID + 1;
        } else {
            warning.eventID = kFirstWarningID;
        }
        // Being absolute, the warning is registered when the walk reaches it. Its type is a tip,
        // so it gets no warning of its own and the walk ends.
        warning.timeType = kAbsolute;
        warning.timeValue = eventList[i].timeValue - kWarningLead;
        warning.eventType =
            type == ArenaEventCode::GAME_CLEAR ? ArenaEventCode::POSITIVE_TIP : ArenaEventCode::NEGATIVE_TIP;
        warning.eventParam1 = kWarningCaption;
        warning.eventParam2 = kWarningCaption;
        eventList.push_back(std::move(warning));
    }
}

// ---- The frame step

void ArenaEvent::Update() {
    // Cleared before the early return, so a cut cycle rests for one frame even if the match is not
    // running.
    cycled_.clear();
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::GameStart) return;
    // Every client advances its own clock, since the due times the master sends are readings of
    // it.
    gameTime += platform::Engine::Require().GetTime().DeltaTime();
    if (!IsMaster()) {
        DropPassedTimers();
        return;
    }
    // Positions stay in the list after firing. A finished event has isEnable false, so GoEvent
    // turns it away each frame; opening it again makes it due at once.
    for (size_t k = 0; k < absoluteEventIndex.size(); ++k) {
        const size_t pos = absoluteEventIndex[k];
        if (pos < eventList.size() && gameTime >= eventList[pos].timeValue)
            GoEvent(eventList[pos].eventID, true);
    }
    // Entries queued during the walk wait for the next frame: one whose delay is below the clock's step is
    // due at once and would keep the walk going for ever.
    size_t end = eventQueueTime.size();
    // A run of a cycle cut in this frame keeps its place too.
    for (size_t k = 0; k < std::min(end, eventQueueTime.size());) {
        // The queue is in order of adding and not of due time, so an entry that is not due is
        // stepped over and doesn't end the walk.
        if (gameTime < eventQueueTime[k] ||
            std::find(cycled_.begin(), cycled_.end(), eventQueueEventID[k]) != cycled_.end()) {
            ++k;
            continue;
        }
        const int32_t id = eventQueueEventID[k];
        // The entry goes before its event runs, because the run may append to these same vectors.
        // With three entries and the first due, end drops to 2; if the run queues another, the
        // size is 3 again but the walk still stops at 2. The next entry slides into place k, so k
        // stays.
        eventQueueTime.erase(eventQueueTime.begin() + static_cast<std::ptrdiff_t>(k));
        eventQueueEventID.erase(eventQueueEventID.begin() + static_cast<std::ptrdiff_t>(k));
        --end;
        // The wait is over, so checkTime is false; true would queue a relative event again instead
        // of running it.
        GoEvent(id, false);
    }
}

// The master runs each entry when it falls due; a mirror lets it go at the same time, so that a new master
// does not run again what the old one already ran (an endless loop's old entries would repeat at once).
void ArenaEvent::DropPassedTimers() {
    // Compacts both vectors in place, keeping their order and pairing. At clock 10, due times 5,
    // 12 and 9 leave only 12.
    size_t kept = 0;
    for (size_t k = 0; k < eventQueueTime.size(); ++k) {
        if (gameTime >= eventQueueTime[k]) continue;
        eventQueueTime[kept] = eventQueueTime[k];
        eventQueueEventID[kept] = eventQueueEventID[k];
        ++kept;
    }
    eventQueueTime.resize(kept);
    eventQueueEventID.resize(kept);
}

// ---- Running events (master client)

void ArenaEvent::QueueTimer(float eventTime, int32_t eventID, int savedTime) {
    ArenaCalls::Send<"Arena_AddEventQueueTimer">(*this, eventTime, int32_t{eventID}, int32_t{savedTime});
}

void ArenaEvent::GoEvent(int32_t eventID, bool checkTime) {
    ArenaEventData* event = FindEvent(eventID);
    if (!event || !event->isEnable) return;
    // At clock 12 a relative timeValue of 3 queues the event for 15. It passes the isEnable test
    // again when it falls due, so an event closed in the meantime doesn't run.
    if (checkTime && event->timeType == kRelative && event->timeValue > 0) {
        QueueTimer(gameTime + event->timeValue, eventID, 0);
        return;
    }
    // An event reached again from its own effect, or from the chain after it (two events that open and chain
    // to each other), would run without end: the cycle stops there, and its events rest until the next frame.
    if (std::find(cycled_.begin(), cycled_.end(), eventID) != cycled_.end()) return;
    const auto again = std::find(running_.begin(), running_.end(), eventID);
    if (again != running_.end()) {
        platform::Log::Warning("Stage script: event " + std::to_string(eventID) +
                               " runs again inside its own run; the cycle stops until the next frame");
        // Only the part from the repeated id onwards is the cycle: with 4, 7 and 9 running and 7
        // reached again, 7 and 9 rest while 4 does not.
        cycled_.insert(cycled_.end(), again, running_.end());
        return;
    }
    running_.push_back(eventID);
    Run(*event);
    running_.pop_back();
}

void ArenaEvent::Run(ArenaEventData& event) {
    // eventLoopNum counts the runs after the first. With 3, runs one to three leave the counter at
    // 1, 2 and 3 and ask for another; the fourth finds 3 and finishes.
    const int32_t eventID = event.eventID;
    Effect(event);
    if (event.eventLoopNum != 0) {
        // Without a loop delay the due time is 0, which AddQueueEntry does not queue. Only the
        // counter moves, and the event waits for its next trigger, such as another kill.
        const float due = event.eventLoopDelay > 0 ? gameTime + event.eventLoopDelay : 0.0f;
        auto counter = eventNumberSaved.find(eventID);
        if (counter == eventNumberSaved.end()) {
            eventNumberSaved[eventID] = 1;
            QueueTimer(due, eventID, 1);
            return;
        }
        if (counter->second < event.eventLoopNum || event.eventLoopNum == ArenaEventData::kEndlessLoop) {
            QueueTimer(due, eventID, counter->second + 1);
            return;
        }
    }
    // Finished.
    event.isEnable = false;
    ArenaCalls::Send<"Arena_CloseEvent">(*this, int32_t{eventID}, true);
    const int32_t next = event.nextEventID;
    const float nextDelay = event.nextEventDelay;
    // Without a delay the next event is triggered at once and its own relative time still applies.
    // With one it only listens for now, and the timer runs it without that time: at clock 20 a
    // delay of 3 means 23, whatever its timeValue.
    if (nextDelay <= 0) {
        ActiveEvent(next, true);
    } else {
        ActiveEvent(next, false);
        // ActiveEvent ignores ids of zero or less by itself; the timer needs its own test.
        if (next > 0) QueueTimer(gameTime + nextDelay, next, 0);
    }
}

void ArenaEvent::Effect(const ArenaEventData& event) {
    switch (event.eventType) {
        case ArenaEventCode::RESPAWN_NPC:
            RespawnNPC(event);
            break;
        case ArenaEventCode::KILL_NPC: {
            // The first run finds no counter and activates nothing; it only starts the count when
            // the event loops. Later runs activate the event in eventParam2, so an event already
            // run once by its activation acts from the first kill after that.
            auto counter = eventNumberSaved.find(event.eventID);
            if (counter != eventNumberSaved.end() && counter->second > 0)
                ActiveEvent(event.eventParam2, true);
            break;
        }
        // Unused parameters may stay 0, since ActiveEvent, OpenEvent and CloseEvent all skip ids
        // of zero or less.
        case ArenaEventCode::ACTIVE_EVENT:
            for (int32_t id : {event.eventParam1, event.eventParam2, event.eventParam3, event.eventParam4,
                               event.eventParam5})
                ActiveEvent(id, true);
            break;
        case ArenaEventCode::OPEN_EVENT:
            for (int32_t id : {event.eventParam1, event.eventParam2, event.eventParam3, event.eventParam4,
                               event.eventParam5})
                OpenEvent(id);
            break;
        case ArenaEventCode::CLOSE_EVENT:
            for (int32_t id : {event.eventParam1, event.eventParam2, event.eventParam3, event.eventParam4,
                               event.eventParam5})
                CloseEvent(id);
            break;
        case ArenaEventCode::GAME_CLEAR:
            EndMatch(true);
            break;
        case ArenaEventCode::GAME_OVER:
            EndMatch(false);
            break;
        case ArenaEventCode::CREATE_SCENE_OBJECT:
            ArenaCalls::Send<"Arena_SpawnSceneObject">(*this, event.eventStringParam1);
            break;
        case ArenaEventCode::POSITIVE_TIP:
        case ArenaEventCode::NEGATIVE_TIP:
            ArenaCalls::Send<"Arena_ShowTip">(*this, event.eventType == ArenaEventCode::POSITIVE_TIP,
                                              "TipC_" + std::to_string(event.eventParam1),
                                              "TipS_" + std::to_string(event.eventParam2));
            break;
        case ArenaEventCode::ADD_BUFF:
            // The first parameter travels as one byte, so only 0 to 255 keep their value.
            ArenaCalls::Send<"Arena_EventBuff">(*this, static_cast<uint8_t>(event.eventParam1),
                                                int32_t{event.eventParam2}, int32_t{event.eventParam3});
            break;
        // NO_ENEMY lands here: it has no effect of its own and works through its loop and the
        // event chained after it.
        default:
            break;
    }
}

void ArenaEvent::RespawnNPC(const ArenaEventData& event) {
    auto& client = platform::net::MultiplayerClient::Get();
    int count = event.eventParam2;
    if (count > kMaxSpawnsPerRun) {
        platform::Log::Warning("Stage script: event " + std::to_string(event.eventID) + " spawns " +
                               std::to_string(kMaxSpawnsPerRun) + ", not " + std::to_string(count));
        count = kMaxSpawnsPerRun;
    }
    for (int i = 0; i < count; ++i) {
        // The master allocates the view id and sends it along, so all clients receive the same id
        // for a spawn. Without a free id the remaining copies are dropped, while those already
        // sent stay.
        const int viewID = client.AllocateSceneViewID();
        if (viewID == 0) return;
        int point = event.eventParam3;
        // The last filled parameter decides how many spawn points take part: three, two or just
        // eventParam3. The draw is made for each copy, so one wave can spread over several points,
        // and the result is sent so that clients don't draw for themselves.
        if (event.eventParam5 != 0) {
            const int32_t candidates[] = {event.eventParam3, event.eventParam4, event.eventParam5};
            point = candidates[platform::Engine::Require().Random().Range(0, 3)];
        } else if (event.eventParam4 != 0) {
            const int32_t candidates[] = {event.eventParam3, event.eventParam4};
            point = candidates[platform::Engine::Require().Random().Range(0, 2)];
        }
        ArenaCalls::Send<"Arena_SpawnNPC">(*this, int32_t{event.eventParam1}, int32_t{point},
                                           int32_t{viewID});
    }
}

void ArenaEvent::EndMatch(bool won) {
    // The controller tells every client (this runs only on the master); a script running without one
    // sends the verdict itself.
    if (ArenaMain* arena = ArenaMain::Instance())
        won ? arena->Victory() : arena->DefeatForce();
    else if (won)
        ArenaCalls::Send<"Arena_Victory">(*this);
    else
        ArenaCalls::Send<"Arena_Defeat">(*this);
}

// isAvailability and isEnable differ: the first lets NPCDead pick the event for a death, the
// second is needed for any run at all. This sets only the first, so a finished event stays
// finished until OpenEvent.
void ArenaEvent::ActiveEvent(int32_t eventID, bool GoOrNot) {
    if (eventID <= 0) return;
    ArenaEventData* event = FindEvent(eventID);
    if (!event) return NoEvent(eventID);
    event->isAvailability = true;
    ArenaCalls::Send<"Arena_ActiveEvent">(*this, int32_t{eventID});
    if (GoOrNot) GoEvent(eventID, true);
}

void ArenaEvent::OpenEvent(int32_t eventID) {
    if (eventID <= 0) return;
    ArenaEventData* event = FindEvent(eventID);
    if (!event) return NoEvent(eventID);
    event->isEnable = true;
    ArenaCalls::Send<"Arena_OpenEvent">(*this, int32_t{eventID});
}

// A pending timer is not removed; GoEvent ignores it when it falls due, as long as the event is
// still closed.
void ArenaEvent::CloseEvent(int32_t eventID) {
    if (eventID <= 0) return;
    ArenaEventData* event = FindEvent(eventID);
    if (!event) return NoEvent(eventID);
    event->isAvailability = false;
    event->isEnable = false;
    ArenaCalls::Send<"Arena_CloseEvent">(*this, int32_t{eventID}, false);
}

void ArenaEvent::NPCDead(int NPCID) {
    if (!IsMaster()) return;
    // Kill triggers run first, so a NO_ENEMY event they make available is already seen by the
    // second walk for this same death.
    for (size_t i = 0; i < eventList.size(); ++i) {
        const ArenaEventData& e = eventList[i];
        if (e.isEnable && e.isAvailability && e.eventType == ArenaEventCode::KILL_NPC &&
            e.eventParam1 == NPCID)
            GoEvent(e.eventID, true);
    }
    if (ArenaReferee* referee = ArenaReferee::Instance())
        for (const auto& [name, network] : referee->actorNetwork) {
            // Matches only names that begin with "NPC", the form under which computer-controlled
            // fighters are registered.
            if (name.rfind("NPC", 0) != 0) continue;
            const ArenaNetwork* fighter = network.Get();
            const ActionActor* actor = fighter ? fighter->actionActorScript.Get() : nullptr;
            // One living fighter of a team other than 0 ends the call before the no-enemy
            // triggers. Entries whose fighter or actor is gone do not count as standing.
            if (actor && fighter->Status("HP") > 0 && actor->myTeam != 0) return;
        }
    for (size_t i = 0; i < eventList.size(); ++i) {
        const ArenaEventData& e = eventList[i];
        if (e.isEnable && e.isAvailability && e.eventType == ArenaEventCode::NO_ENEMY)
            GoEvent(e.eventID, true);
    }
}

// ---- Mirrors (every client that receives them; the master gets its own calls to all)

void ArenaEvent::AddQueueEntry(float eventTime, int32_t eventID, int savedTime) {
    if (eventTime > 0 && FindEvent(eventID)) {
        eventQueueTime.push_back(eventTime);
        eventQueueEventID.push_back(eventID);
    }
    if (savedTime >= 1) {
        auto counter = eventNumberSaved.find(eventID);
        // The master's counter advances here as well: Run reads n, sends n + 1 and leaves the map
        // to this handler.
        if (counter != eventNumberSaved.end())
            counter->second = savedTime;
        else
            eventNumberSaved[eventID] = 1;
    }
}

void ArenaEvent::Arena_AddEventQueueTimer(float eventTime, int32_t eventID, int32_t savedTime,
                                          const platform::net::MessageInfo&) {
    AddQueueEntry(eventTime, eventID, savedTime);
}

// Sets the flag and runs nothing; the event's effects reach this client as calls of their own.
void ArenaEvent::Arena_ActiveEvent(int32_t eventID, const platform::net::MessageInfo&) {
    if (ArenaEventData* event = FindEvent(eventID)) event->isAvailability = true;
}

void ArenaEvent::Arena_OpenEvent(int32_t eventID, const platform::net::MessageInfo&) {
    if (ArenaEventData* event = FindEvent(eventID)) event->isEnable = true;
}

void ArenaEvent::Arena_CloseEvent(int32_t eventID, bool activeNext, const platform::net::MessageInfo&) {
    ArenaEventData* event = FindEvent(eventID);
    if (!event) return;
    // Only a finish sends activeNext, and the master's finish leaves the event listening: so does the copy,
    // or a new master would find a reopened event deaf.
    if (!activeNext) event->isAvailability = false;
    event->isEnable = false;
    // A finish marks the next event as listening on this client too, but starting it is left to
    // the master.
    if (!activeNext || event->nextEventID <= 0) return;
    if (ArenaEventData* next = FindEvent(event->nextEventID))
        next->isAvailability = true;
    else
        NoEvent(event->nextEventID);
}
