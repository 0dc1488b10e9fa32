/*
 * Holds the songs in one table per engine and finds them by id. The constructor fills the table
 * from JSON text compiled into the program, using the same reader as a loaded file, so lookups
 * work before any load. A later load goes through the same call and puts the file's songs in place
 * of the built-in ones.
 */
#include "game/data/tables/SongData.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Read through the rows' own member list, as a loaded table is: every stage is direct, and the empty song
// has no stages at all.
constexpr const char* kBuiltInRows = R"rows([
    {"id": 0, "name": "無", "audioName": "", "BPM": 0, "type": 0, "icon": "icon"},
    {"id": 1, "name": "火球詩歌", "audioName": "bpm180", "BPM": 180, "type": 0, "icon": "icon", "songSkill": [
        {"threshold": 0, "target": 0, "skillID": 100002, "functionID": 1, "functionParam": [0],
         "chargePrefabName": "_blue_song"},
        {"threshold": 30, "target": 0, "skillID": 100003, "functionID": 1, "functionParam": [0],
         "chargePrefabName": "_skill_counter"},
        {"threshold": 100, "target": 0, "skillID": 100002, "functionID": 1, "functionParam": [0],
         "chargePrefabName": "_skill_counter"}]},
    {"id": 2, "name": "補血詩歌", "audioName": "bpm180", "BPM": 180, "type": 1, "icon": "icon", "songSkill": [
        {"threshold": 0, "target": 1, "skillID": 100012, "functionID": 1, "functionParam": [0]},
        {"threshold": 50, "target": 1, "skillID": 100012, "functionID": 1, "functionParam": [0]},
        {"threshold": 100, "target": 1, "skillID": 100012, "functionID": 1, "functionParam": [0]}]},
    {"id": 3, "name": "爸富詩歌", "audioName": "bpm180", "BPM": 180, "type": 2, "icon": "icon", "songSkill": [
        {"threshold": 20, "target": 1, "skillID": 100022, "functionID": 1, "functionParam": [0]},
        {"threshold": 40, "target": 1, "skillID": 100023, "functionID": 1, "functionParam": [0]},
        {"threshold": 60, "target": 1, "skillID": 100024, "functionID": 1, "functionParam": [0]}]}
])rows";

}  // namespace

SongData::SongData() {
    // The text is parsed only at run time, so a typing error in it still compiles and shows up as
    // this logged error when the table is first made.
    if (platform::Status read = TableRows::Replace(Table, kBuiltInRows); !read)
        platform::Log::Error("The built-in songs do not read: " + read.error());
}

SongData& SongData::GetInstance() {
    return platform::Engine::Require().Single<SongData>();
}

platform::Status SongData::SetSongDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

// The result points to a row of the table, so look it up again after a load instead of keeping it.
const SongData::SongDataInfo* SongData::GetSongInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const SongDataInfo& r) { return r.id == id; }, "Missing Song Infomation: ", id);
}
