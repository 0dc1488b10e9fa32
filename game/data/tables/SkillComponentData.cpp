/*
 * Keeps the skill steps that lookups by id read. The constructor fills the table with an empty
 * step and a built-in list, so lookups work before any load. Loading then replaces that content,
 * or with empty text leaves just the empty step. The constructor and each successful load leave a
 * step with id -1 in the table. Combo chains are stored only as ids: a step names the next one in
 * nextSkillID, and going along a chain takes one lookup per step.
 */
#include "game/data/tables/SkillComponentData.h"

#include <string_view>
#include <utility>

#include "platform/engine/Engine.h"

SkillComponentData::SkillComponentDataInfo SkillComponentData::EmptyStep() {
    SkillComponentDataInfo step;
    // None of the built-in steps has a negative id, so -1 cannot hide one of them or be hidden by
    // one.
    step.id = -1;
    step.name = "無技能";
    step.animationName = "Blade_Atk2";
    return step;
}

namespace {

// The steps a client without master data plays with, after the empty step: the weapons' combo chains
// linked through nextSkillID, single player steps, the monsters' steps and the songs with the steps their
// stages apply. Read through the rows' own member list, so absent members keep the row defaults. Ids 11
// and 20 occur twice; lookups find the first.
constexpr std::string_view kBuiltInSteps = R"json(
[
    {"id": 0, "nextSkillID": 10001, "name": "燕返", "animationName": "Blade_Tsubamekaeshi_0", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 10001, "nextSkillID": 10002, "name": "燕返", "animationName": "Blade_Tsubamekaeshi_1", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 10002, "nextSkillID": 10003, "name": "燕返", "animationName": "Blade_Tsubamekaeshi_0", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 10003, "nextSkillID": 10004, "name": "燕返", "animationName": "Blade_Tsubamekaeshi_1", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 10004, "name": "燕返", "animationName": "_Blade_Tsu3", "useSP": 1, "cdTimeMs": 1000, "power": 0.7},
    {"id": 1, "name": "躍擊", "animationName": "Blade_JumpAtk", "useSP": 15, "cdTimeMs": 8000, "power": 1.55,
     "isKnock": true, "alpha": 40, "SelfApplyPrefabName": "_skill_001"},
    {"id": 11, "nextSkillID": 111, "name": "冥想", "animationName": "_Blade_charge", "useSP": -5,
     "cdTimeMs": 2500, "power": 0.7, "SelfApplyPrefabName": "_skill_011"},
    {"id": 111, "nextSkillID": 112, "name": "冥想", "animationName": "_Blade_charge3", "useSP": -5,
     "cdTimeMs": 2500, "power": 0.7, "SelfApplyPrefabName": "_skill_011"},
    {"id": 112, "nextSkillID": 113, "name": "冥想", "animationName": "_Blade_charge4", "useSP": -5,
     "cdTimeMs": 2500, "power": 0.7, "SelfApplyPrefabName": "_skill_011"},
    {"id": 113, "nextSkillID": 114, "name": "冥想", "animationName": "_Blade_charge3", "useSP": -5,
     "cdTimeMs": 2500, "power": 0.7, "SelfApplyPrefabName": "_skill_011"},
    {"id": 114, "name": "冥想", "animationName": "_Blade_charge4", "useSP": -5, "cdTimeMs": 2500, "power": 0.7,
     "SelfApplyPrefabName": "_skill_011"},
    {"id": 9, "nextSkillID": 90, "name": "牙突", "animationName": "Blade_Gatotsu_0", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 90, "name": "牙突", "animationName": "Blade_Gatotsu_1", "useSP": 1, "cdTimeMs": 1000, "power": 0.7},
    {"id": 20, "name": "劍氣", "animationName": "Blade_Issen", "useSP": 10, "cdTimeMs": 3000, "power": 1.2},
    {"id": 203, "nextSkillID": 20001, "name": "雙刃連擊", "animationName": "Dagger_Atk1", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 20001, "nextSkillID": 20002, "name": "雙刃連擊", "animationName": "Dagger_Atk2", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 20002, "nextSkillID": 20003, "name": "雙刃連擊", "animationName": "Dagger_Atk3", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 20003, "nextSkillID": 20004, "name": "雙刃連擊", "animationName": "Dagger_Atk4", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 20004, "name": "雙刃連擊", "animationName": "Dagger_Atk5", "useSP": 1, "cdTimeMs": 1000, "power": 0.7},
    {"id": 300, "nextSkillID": 30001, "name": "刺擊", "animationName": "Lance_Atk1", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 30001, "nextSkillID": 30002, "name": "刺擊", "animationName": "Lance_Atk2", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 30002, "nextSkillID": 30003, "name": "刺擊", "animationName": "Lance_Atk3", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 30003, "nextSkillID": 30004, "name": "刺擊", "animationName": "Lance_Atk4", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 30004, "name": "刺擊", "animationName": "Lance_Atk5", "useSP": 1, "cdTimeMs": 1000, "power": 0.7},
    {"id": 301, "name": "完全防禦", "animationName": "Blade_Issen2", "cdTimeMs": 1500, "isStun": true, "alpha": 0,
     "SelfApplyPrefabName": "_skill_shield"},
    {"id": 400, "nextSkillID": 40001, "name": "射擊", "animationName": "Sorcery_Atk1", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 40001, "nextSkillID": 40002, "name": "射擊", "animationName": "Sorcery_Atk2", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 40002, "nextSkillID": 40003, "name": "射擊", "animationName": "Sorcery_Atk3", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 40003, "nextSkillID": 40004, "name": "射擊", "animationName": "Sorcery_Atk4", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 40004, "name": "射擊", "animationName": "Sorcery_Atk5", "useSP": 1, "cdTimeMs": 1000, "power": 0.7},
    {"id": 401, "nextSkillID": 40001, "name": "開火", "animationName": "Sorcery_Fire", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 500, "nextSkillID": 50001, "name": "攻擊", "animationName": "Cannon_Atk1", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 50001, "nextSkillID": 50002, "name": "攻擊", "animationName": "Cannon_Atk2", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 50002, "nextSkillID": 50003, "name": "攻擊", "animationName": "Cannon_Atk3", "useSP": 1,
     "cdTimeMs": 1000, "power": 0.7},
    {"id": 50003, "name": "攻擊", "animationName": "Cannon_Atk4", "useSP": 1, "cdTimeMs": 1000, "power": 0.7},
    {"id": 11, "name": "龍巴頭", "animationName": "MOB_DragonHead", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 12, "name": "龍墜地", "animationName": "MOB_DragonFall", "useSP": 0, "cdTimeMs": 2000, "power": 1,
     "isStun": true},
    {"id": 13, "name": "龍三連擊", "animationName": "MOB_DragonCombo", "useSP": 0, "cdTimeMs": 2000, "power": 1,
     "isKnock": true},
    {"id": 14, "name": "怪物攻擊", "animationName": "MOB_Atk1", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 15, "name": "怪物攻擊", "animationName": "MOB_Atk2", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 16, "name": "怪物攻擊", "animationName": "MOB_Atk3", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 17, "name": "VKR51", "animationName": "MOB_VKR51", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 18, "name": "VKR52", "animationName": "MOB_VKR52", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 19, "name": "VKR53", "animationName": "MOB_VKR53", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 20, "name": "VKR82", "animationName": "MOB_VKR82", "useSP": 0, "cdTimeMs": 2000, "power": 1},
    {"id": 100001, "name": "火球詩歌", "animationName": "_singCast", "useSP": 20, "cdTimeMs": 1500, "power": 1,
     "isSong": true, "isKnock": true, "SelfApplyPrefabName": "_blue_song_hit",
     "TargetApplyPrefabName": "_blue_song_hit2"},
    {"id": 100011, "name": "補血詩歌", "animationName": "_singCast", "useSP": 20, "cdTimeMs": 1500, "power": 2,
     "isSong": true, "isKnock": true, "SelfApplyPrefabName": "_blue_song_hit",
     "TargetApplyPrefabName": "_blue_song_hit2"},
    {"id": 100021, "name": "爸富詩歌", "animationName": "_singCast", "useSP": 20, "cdTimeMs": 1500, "power": 3,
     "isSong": true, "isKnock": true, "SelfApplyPrefabName": "_blue_song_hit",
     "TargetApplyPrefabName": "_blue_song_hit2"},
    {"id": 100002, "name": "火球", "power": 20},
    {"id": 100003, "name": "火球", "power": 10},
    {"id": 100012, "name": "補血", "power": -15},
    {"id": 100022, "name": "爸富", "power": 0, "buff": [1]},
    {"id": 100023, "name": "爸富", "power": 0, "buff": [2]},
    {"id": 100024, "name": "爸富", "power": 0, "buff": [3]}
]
)json";

}  // namespace

// Table is given a list with the empty step at once, because the insert below dereferences it and
// needs it to be set. The built-in text is parsed whenever an instance is made. A chain in it runs
// by id: 0 leads to 10001, 10002, 10003 and 10004, and the last has no nextSkillID, so it keeps
// the row default. Step 401 enters the chain of 400 at 40001.
SkillComponentData::SkillComponentData() : Table(std::vector<SkillComponentDataInfo>{EmptyStep()}) {
    platform::Result<std::vector<SkillComponentDataInfo>> steps =
        platform::FromJsonText<std::vector<SkillComponentDataInfo>>(kBuiltInSteps);
    // The text is read as one list, so an error in it costs all the built-in steps. The table then
    // still holds the empty step and lookups keep working, but every other id is missing until a
    // load brings it.
    if (!steps) {
        platform::Log::Error("Built-in skill steps: " + steps.error());
        return;
    }
    // Appends in the order of the text, which decides between equal ids: 11 finds the step with
    // "_Blade_charge" and not "MOB_DragonHead", and 20 finds "Blade_Issen" and not "MOB_VKR82".
    // Sorting the rows or inserting at the front could change those answers.
    Table->insert(Table->end(), steps->begin(), steps->end());
}

SkillComponentData& SkillComponentData::GetInstance() {
    return platform::Engine::Require().Single<SkillComponentData>();
}

// Swaps the whole table, so the built-in steps do not remain beside loaded ones. Pointers from
// GetSkillComponentInfo point into the table and must not be kept across this call.
platform::Status SkillComponentData::SetSkillComponentDataInfo(std::string_view json) {
    // Empty text is an accepted input here and never reaches the parser. It means "no steps", not
    // "back to the built-in ones": afterwards -1 is found, while 0 or 10001 gives a warning and
    // null.
    if (json.empty()) {
        Table = std::vector<SkillComponentDataInfo>{EmptyStep()};
        return platform::Success();
    }
    platform::Status status = TableRows::Replace(Table, json);
    // Loaded rows need not contain the empty step, so it is added after each successful load, this
    // time at the end and not at the front. A loaded row with id -1 would therefore be found
    // before it. On failure nothing is added and the status goes back to the caller as it is.
    if (status) Table->push_back(EmptyStep());
    return status;
}

// Goes through the rows in table order and stops at the first match, so the cost grows with the
// table. Asking for -1 gives the empty step as a real row, without a warning, unless loaded data
// has its own -1. An unknown id gives null, so callers that follow nextSkillID have to check each
// result.
const SkillComponentData::SkillComponentDataInfo* SkillComponentData::GetSkillComponentInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const SkillComponentDataInfo& r) { return r.id == id; },
        "Missing Skill Infomation: ", id);
}
