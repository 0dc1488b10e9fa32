#pragma once
// The stages of story areas, one file per area ("QuestData/" + area id + ".json"), read when an area is
// first asked for and cached for the rest of the run. A missing or unreadable file caches nothing, so the
// next request reads it again; an unreadable one also logs the parser's message as an error.
//
//   const auto* stages = StageInfoData::GetStageInfos(areaId);       // null: the area has no stages
//   const auto* stage = StageInfoData::GetStageInfo(areaId, stageId);
//
// Only static members: the cache belongs to the current engine.
#include <map>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "platform/core/JsonRecord.h"

class StageInfoData {
public:
    StageInfoData() = delete;

    // What earns a stage's star; the battle judges them.
    enum class StarConditionType : int {
        TotalHurt = 0,
        ClearanceMinutes = 1,
        KillMonster = 2,
        PassOccupation = 3,
        TotalDeaths = 4,
        NoDeathWhenPass = 5,
        Pass = 6,
    };

    class StageInfoDataInfo {
    public:
        // Within its area.
        int id = 0;
        std::string name;
        // Action points that entering costs.
        int cost = 0;
        int level = 0;
        int experience = 0;
        int gold = 0;
        std::string bgm;
        // The battle background; also the stage picture when mapTextureName has none.
        std::string map;
        std::string mapTextureName;
        std::string script;
        // A stage with a story is a story stage.
        std::string story;
        // Listed only once the player has progress on stage id - 1 of the area.
        bool prevStage = false;
        // NPC id of an allied singer; 0 for none.
        int singerAlly = 0;
        std::vector<int> battleAlly;
        // At most three are used; conditionParamN belongs to the Nth.
        std::vector<StarConditionType> starCondition;
        std::vector<int> conditionParam1;
        std::vector<int> conditionParam2;
        std::vector<int> conditionParam3;
        std::vector<ClientDataRecords::Item> conditionRewards;

        static constexpr auto JsonMembers() {
            using R = StageInfoDataInfo;
            return std::make_tuple(
                platform::JsonField("id", &R::id), platform::JsonField("name", &R::name),
                platform::JsonField("cost", &R::cost), platform::JsonField("level", &R::level),
                platform::JsonField("experience", &R::experience), platform::JsonField("gold", &R::gold),
                platform::JsonField("bgm", &R::bgm), platform::JsonField("map", &R::map),
                platform::JsonField("mapTextureName", &R::mapTextureName),
                platform::JsonField("script", &R::script), platform::JsonField("story", &R::story),
                platform::JsonField("prevStage", &R::prevStage),
                platform::JsonField("singerAlly", &R::singerAlly),
                platform::JsonField("battleAlly", &R::battleAlly),
                platform::JsonField("starCondition", &R::starCondition),
                platform::JsonField("conditionParam1", &R::conditionParam1),
                platform::JsonField("conditionParam2", &R::conditionParam2),
                platform::JsonField("conditionParam3", &R::conditionParam3),
                platform::JsonField("conditionRewards", &R::conditionRewards));
        }
    };
    using StageList = std::vector<StageInfoDataInfo>;

    // The area's cached list itself, or null when it has no stages.
    static const StageList* GetStageInfos(int areaId);
    // The first stage of the area with that id, or null (no warning).
    static const StageInfoDataInfo* GetStageInfo(int areaID, int stageID);
    // Reads the area's file again; a readable one replaces the area's cached list.
    static void ForceLoadStages(int areaID);

private:
    struct State {
        // The list of the area asked for last, or null.
        const StageList* StageInfos = nullptr;
        std::map<int, StageList> StageInfoDataDB;
        // Stored with each list; every load stores 0 and every lookup asks for 0.
        std::map<int, int> StageInfoDatasChecksumDB;
    };
    static State& Shared();
    static void SelectArea(int areaID);
};
