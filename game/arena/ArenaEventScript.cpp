/*
 * Turns a stage script's name into event records, going from name to file path, to the master
 * data's text, to the parsed list. A failure at any of these steps is logged and ends in an empty
 * list, so only the log tells a broken script from one that holds no events.
 */
#include "game/arena/ArenaEventScript.h"

#include <algorithm>

#include "game/data/tables/LocalDatabase.h"
#include "platform/core/Log.h"

std::string ArenaEventScript::FileName(const std::string& scriptName) {
    return "QuestData/Script/" + scriptName + ".json";
}

platform::Result<std::vector<ArenaEventData>> ArenaEventScript::Parse(std::string_view text) {
    return platform::FromJsonText<std::vector<ArenaEventData>>(text);
}

std::vector<ArenaEventData> ArenaEventScript::Load(const std::string& scriptName) {
    const std::string file = FileName(scriptName);
    std::optional<std::string> text = LocalDatabase::GetTable(file);
    // No value and an empty text differ only in the logged reason.
    if (!text) {
        platform::Log::Error("Stage script " + file + " cannot be deciphered; the battle runs without events");
        return {};
    }
    if (text->empty()) {
        platform::Log::Error("Stage script " + file + " is missing or empty; the battle runs without events");
        return {};
    }
    platform::Result<std::vector<ArenaEventData>> events = Parse(*text);
    if (!events) {
        platform::Log::Error("Stage script " + file + " does not read (" + events.error() +
                             "); the battle runs without events");
        return {};
    }
    return std::move(events).value();
}

// The linear search keeps the order without sorting: spawns of 30, 20 and 30 give 30, 20.
std::vector<int> ArenaEventScript::SpawnedNPCs(const std::vector<ArenaEventData>& events) {
    std::vector<int> ids;
    for (const ArenaEventData& e : events)
        if (e.eventType == ArenaEventCode::RESPAWN_NPC &&
            std::find(ids.begin(), ids.end(), e.eventParam1) == ids.end())
            ids.push_back(e.eventParam1);
    return ids;
}
