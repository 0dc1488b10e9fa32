#include "game/data/tables/SongData.h"

#include <utility>

#include "platform/engine/Engine.h"

SongData::SongDataInfo::SongDataInfo(int id, std::string name, std::string audioName, int BPM, int type,
                                     std::string icon)
    : name(std::move(name)), audioName(std::move(audioName)), BPM(BPM), type(type), icon(std::move(icon)) {
    this->id = id;
}

namespace {

// A direct stage scaled by the cast's power.
SongData::SongSkillDataInfo Stage(int threshold, int target, int skillID, std::string chargePrefabName = "") {
    SongData::SongSkillDataInfo stage;
    stage.threshold = threshold;
    stage.target = target;
    stage.skillID = skillID;
    stage.functionID = 1;
    stage.functionParam = {0};
    stage.chargePrefabName = std::move(chargePrefabName);
    stage.isDirect = true;
    return stage;
}

}  // namespace

SongData::SongData() {
    std::vector<SongDataInfo> rows;
    rows.emplace_back(0, "無", "", 0, 0, "icon");
    rows.emplace_back(1, "火球詩歌", "bpm180", 180, 0, "icon");
    rows.back().songSkill = std::vector<SongSkillDataInfo>{Stage(0, 0, 100002, "_blue_song"),
                                                           Stage(30, 0, 100003, "_skill_counter"),
                                                           Stage(100, 0, 100002, "_skill_counter")};
    rows.emplace_back(2, "補血詩歌", "bpm180", 180, 1, "icon");
    rows.back().songSkill =
        std::vector<SongSkillDataInfo>{Stage(0, 1, 100012), Stage(50, 1, 100012), Stage(100, 1, 100012)};
    rows.emplace_back(3, "爸富詩歌", "bpm180", 180, 2, "icon");
    rows.back().songSkill =
        std::vector<SongSkillDataInfo>{Stage(20, 1, 100022), Stage(40, 1, 100023), Stage(60, 1, 100024)};
    Table = std::move(rows);
}

SongData& SongData::GetInstance() {
    return platform::Engine::Require().Single<SongData>();
}

platform::Status SongData::SetSongDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const SongData::SongDataInfo* SongData::GetSongInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const SongDataInfo& r) { return r.id == id; }, "Missing Song Infomation: ", id);
}
