#pragma once
// The stage script's file: "QuestData/Script/" + name + ".json" from the master data, one JSON array of
// event records. Every key is optional and keeps its default; "comment" is an authoring note nobody reads.
// A file that is missing, empty, not an array of records or holding a value of the wrong kind reads as no
// events, with the reason logged, so the battle goes on without a script.
//
//   std::vector<ArenaEventData> events = ArenaEventScript::Load("Stage_1_1");
//   for (const ArenaEventData& e : events)
//       if (e.eventType == ArenaEventCode::RESPAWN_NPC) ...
//   std::vector<int> enemies = ArenaEventScript::Parse(text).value()...;
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/core/Result.h"

// What an event does. Values outside the list are kept and do nothing.
enum class ArenaEventCode : int32_t {
    NONE = 0,
    RESPAWN_NPC = 1,
    KILL_NPC = 2,
    ACTIVE_EVENT = 3,
    OPEN_EVENT = 4,
    CLOSE_EVENT = 5,
    GAME_CLEAR = 6,
    GAME_OVER = 7,
    CREATE_SCENE_OBJECT = 8,
    POSITIVE_TIP = 9,
    NEGATIVE_TIP = 10,
    NO_ENEMY = 11,
    ADD_BUFF = 12,
    PRELOAD_NPC = 1000,
};

class ArenaEventData {
public:
    // Unique; only positive ids can be named by other events; 90000000 on are the generated warnings.
    int32_t eventID = 0;
    // 0 relative (delay from the trigger), 1 absolute (game-clock time); any other value is never
    // scheduled by the clock and never delayed.
    uint8_t timeType = 0;
    float timeValue = 0;
    ArenaEventCode eventType = ArenaEventCode::NONE;
    int32_t eventParam1 = 0, eventParam2 = 0, eventParam3 = 0, eventParam4 = 0, eventParam5 = 0;
    std::string eventStringParam1;
    // Further runs after the first; 255 repeats without end.
    uint8_t eventLoopNum = 0;
    float eventLoopDelay = 0;
    int32_t nextEventID = 0;
    float nextEventDelay = 0;
    // A disabled event ignores every attempt to run it.
    bool isEnable = true;
    // The event listens for its trigger (a kill, or the last enemy's death).
    bool isAvailability = false;

    static constexpr uint8_t kEndlessLoop = 255;

    static constexpr auto JsonMembers() {
        using E = ArenaEventData;
        return std::make_tuple(
            platform::JsonField("eventID", &E::eventID), platform::JsonField("timeType", &E::timeType),
            platform::JsonField("timeValue", &E::timeValue), platform::JsonField("eventType", &E::eventType),
            platform::JsonField("eventParam1", &E::eventParam1),
            platform::JsonField("eventParam2", &E::eventParam2),
            platform::JsonField("eventParam3", &E::eventParam3),
            platform::JsonField("eventParam4", &E::eventParam4),
            platform::JsonField("eventParam5", &E::eventParam5),
            platform::JsonField("eventStringParam1", &E::eventStringParam1),
            platform::JsonField("eventLoopNum", &E::eventLoopNum),
            platform::JsonField("eventLoopDelay", &E::eventLoopDelay),
            platform::JsonField("nextEventID", &E::nextEventID),
            platform::JsonField("nextEventDelay", &E::nextEventDelay),
            platform::JsonField("isEnable", &E::isEnable),
            platform::JsonField("isAvailability", &E::isAvailability));
    }
};

class ArenaEventScript {
public:
    ArenaEventScript() = delete;

    // "QuestData/Script/" + name + ".json".
    static std::string FileName(const std::string& scriptName);
    // The records of a script's text; a failure names what did not fit.
    static platform::Result<std::vector<ArenaEventData>> Parse(std::string_view text);
    // The named script from the master data; no events, with an error logged, when it is missing, empty
    // or does not read.
    static std::vector<ArenaEventData> Load(const std::string& scriptName);
    // The distinct `eventParam1` of the RESPAWN_NPC events in order of first appearance.
    static std::vector<int> SpawnedNPCs(const std::vector<ArenaEventData>& events);
};
