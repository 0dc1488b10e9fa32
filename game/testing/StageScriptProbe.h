#pragma once
// For stage-script tests: serves a script's text from the device's master data, and a probe on the battle
// object that writes down every effect the script sends, stamped with the game clock.
//
//   StageScriptProbe::Serve("wave", R"([{"eventID": 1, "timeType": 1, "timeValue": 2, "eventType": 8}])");
//   auto* probe = battle->AddComponent<StageScriptProbe>();
//   script->Init("wave");  ...  EXPECT_EQ(probe->seen, (std::vector<std::string>{"2 Scene "}));
#include <cstdio>
#include <string>
#include <vector>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaEventScript.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "platform/core/Files.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

class StageScriptProbe : public platform::Component {
public:
    using Info = platform::net::MessageInfo;
    std::vector<std::string> seen;

    // The script's text as the master data's "QuestData/Script/" + name + ".json".
    static void Serve(const std::string& name, const std::string& text) {
        LocalDatabase::AddTable(ArenaEventScript::FileName(name),
                                MasterDataBuilder::EncipherTable(text, BuildSettings::Current()).value());
    }

    // A file of tests/fixtures/stage_scripts, "" when it cannot be read.
    static std::string Fixture(const std::string& file) {
        auto text = platform::files::ReadText(std::filesystem::path(CLIENT_SOURCE_DIR) /
                                              "tests/fixtures/stage_scripts" / file);
        return text ? *text : "";
    }

    static void DeclareOperations(platform::OperationTable& ops) {
        ArenaCalls::Bind<"Arena_SpawnNPC">(ops, &StageScriptProbe::Arena_SpawnNPC);
        ArenaCalls::Bind<"Arena_SpawnSceneObject">(ops, &StageScriptProbe::Arena_SpawnSceneObject);
        ArenaCalls::Bind<"Arena_ShowTip">(ops, &StageScriptProbe::Arena_ShowTip);
        ArenaCalls::Bind<"Arena_EventBuff">(ops, &StageScriptProbe::Arena_EventBuff);
        ArenaCalls::Bind<"Arena_Victory">(ops, &StageScriptProbe::Arena_Victory);
        ArenaCalls::Bind<"Arena_Defeat">(ops, &StageScriptProbe::Arena_Defeat);
    }
    void Arena_SpawnNPC(int32_t npcID, int32_t point, int32_t viewID, const Info&) {
        lastViewIDs.push_back(viewID);
        Note("Spawn " + std::to_string(npcID) + "@" + std::to_string(point));
    }
    void Arena_SpawnSceneObject(std::string name, const Info&) { Note("Scene " + name); }
    void Arena_ShowTip(bool positive, std::string title, std::string text, const Info&) {
        Note(std::string(positive ? "Tip+ " : "Tip- ") + title + " " + text);
    }
    void Arena_EventBuff(uint8_t target, int32_t buffID, int32_t npcID, const Info&) {
        Note("Buff " + std::to_string(target) + " " + std::to_string(buffID) + " " + std::to_string(npcID));
    }
    void Arena_Victory(const Info&) { Note("Victory"); }
    void Arena_Defeat(const Info&) { Note("Defeat"); }

    std::vector<int32_t> lastViewIDs;

private:
    void Note(const std::string& what) {
        const ArenaEvent* script = ArenaEvent::Instance();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%g ", script ? script->gameTime : -1.0f);
        seen.push_back(stamp + what);
    }
};
