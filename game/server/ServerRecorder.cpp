/*
 * Keeps one list of recorded calls in the engine, read from the file on first access and written
 * back whole after each addition. Lookups, additions and saves reach it through Records(), which
 * loads it when it is still unset, so callers need not call Load() first.
 */
#include "game/server/ServerRecorder.h"

#include <optional>

#include "game/data/storage/LocalFileHandler.h"
#include "game/server/SystemConfig.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

struct RecorderState {
    // Unset means not loaded yet; an empty list counts as loaded and is not read again.
    std::optional<std::vector<ServerRecorder::Record>> records;
};

RecorderState& State() {
    return platform::Engine::Require().Single<RecorderState>();
}

std::string Config(const char* key) {
    return SystemConfig::instance().global.Get(key);
}

std::vector<ServerRecorder::Record>& Records() {
    RecorderState& state = State();
    if (!state.records) ServerRecorder::Load();
    // A static mock file leaves the list as it is: an empty one on first use.
    if (!state.records) state.records.emplace();
    return *state.records;
}

}  // namespace

void ServerRecorder::Load() {
    if (Config("isOfflineState") == "true" && Config("isMockServerFileStatic") == "true") return;
    RecorderState& state = State();
    // Set before the early returns below, so that a missing or unreadable file still counts as
    // loaded and Records() does not retry it on each call.
    state.records.emplace();
    const LocalFileHandler& files = LocalFileHandler::instance();
    if (!files.FileExsist(FILE)) return;
    const std::string text = files.Load(FILE);
    auto read = platform::FromJsonText<std::vector<Record>>(text);
    if (!read) {
        // Kept aside, so that the next save does not wipe what could not be read.
        const std::string aside = std::string(FILE) + ".unreadable";
        files.Save(text, aside);
        platform::Log::Error(std::string("The server records in ") + FILE + " cannot be read (kept as " +
                             aside + "): " + read.error());
        return;
    }
    state.records = std::move(read.value());
}

void ServerRecorder::Save() {
    LocalFileHandler::instance().Save(platform::ToJsonText(Records()), FILE);
}

std::string ServerRecorder::Get(const std::string& function, const std::string& param) {
    const std::vector<Record>& list = Records();
    for (const Record& r : list)
        if (r.function == function && r.param == param) return r.result;
    for (const Record& r : list)
        if (r.function == function) return r.result;
    return "";
}

void ServerRecorder::Add(const std::string& function, const std::string& param, const std::string& result) {
    // Get() falls back to the function name alone, so a non-empty reply recorded with other
    // parameters blocks this one too.
    if (Config("canRecordSameFunction") != "false" && !Get(function, param).empty()) return;
    Records().push_back({function, param, result});
    Save();
}

// Refers to the live list: a later Add() or Load() can invalidate references to its elements.
const std::vector<ServerRecorder::Record>& ServerRecorder::records() {
    return Records();
}
