#pragma once
// The art a stage battle of the fixture master data needs beyond the fixture packs, published by the
// local stack beside them: the models of the first stage's enemies, the attack clips of the fixture
// skills with their hit volumes, the volumes' templates, and the stage's map with its floor and its
// three spawn points. The first stage's script is replaced by a short one of the same form: three
// slimes half a second in, and the stage is cleared once none stands. For the ranked run the lobby's
// arena keeper offers the one-against-one ranked room (its story and its row), and the ranked map stands
// beside the stage's: a floor and the two teams' spawn points.
#include <map>
#include <string>
#include <vector>

#include "game/testing/FighterPacks.h"

inline std::vector<platform::AssetPackContents> RoadBattlePacks() {
    using P = FighterPacks;
    // An attack as the real clips run: the hit volume, the follow-up window, then back to Idle.
    auto attack = [](int volume) {
        return std::string(R"({"length": 1, "events": [{"time": 0.2, "functionName": "CreateDamageVolume", )") +
               R"("intParameter": )" + std::to_string(volume) +
               R"(}, {"time": 0.5, "functionName": "CB_PostAttack"}, {"time": 0.95, "functionName": "CB_Idle"}]})";
    };
    auto enemy = [](const char* radius) {
        return std::string(R"({"components": [
            {"type": "AvatarController"},
            {"type": "ActionActor", "IdleAnimationName": "Idle", "RunAnimationName": "Idle",
             "AppearAnimationName": "Mob_Appear"},
            {"type": "CharacterMover", "radius": )") +
               radius + R"(}, {"type": "SyncedView"}, {"type": "ArenaNPCNetwork"}, {"type": "ActionAI"}],
            "animations": {"clips": ["Idle"], "defaultClip": "Idle"}})";
    };
    auto volume = [](const char* radius) {
        return std::string(R"({"components": [{"type": "SphereCollider", "isTrigger": true, "radius": )") + radius +
               R"(}, {"type": "DamageVolume"}, {"type": "DestroyAfterTime", "time": 0.6}]})";
    };
    return {
        P::Pack("animation", {},
                {P::Clip("Blade_Atk1", attack(0)), P::Clip("Blade_Atk2", attack(0)), P::Clip("Blade_Atk3", attack(1)),
                 P::Clip("Mob_Appear", R"({"length": 0.5, "events": [{"time": 0.45, "functionName": "CB_Idle"}]})")}),
        P::Pack("npc", {}, {P::Template("MOB_Slime", enemy("0.5")), P::Template("MOB_Dragon", enemy("1"))}),
        P::Pack("damagevolume", {},
                {P::Template("Small", volume("3.5")), P::Template("Mid", volume("5")), P::Template("Bomb", volume("6"))}),
        P::Pack("background", {}, {P::Template("Forest_01", R"({"children": [
            {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"name": "Respawn1", "position": [0, 0, -6]}, {"name": "Respawn2", "position": [0, 0, 6]},
            {"name": "Respawn3", "position": [4, 0, -6]}]})"),
                                        P::Template("BG01", R"({"children": [
            {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"name": "Respawn2", "position": [0, 0, -4]}, {"name": "Respawn3", "position": [0, 0, 4]}]})")}),
        P::Pack("text_event", {}, {platform::AssetPackEntry{"npc_duel", platform::AssetKind::Text, platform::testing::Bytes(R"([
            {"name": "競技場管理員", "message": "想挑戰哪一種對戰？"},
            {"tag": "rank", "command": "switch",
             "option": [{"message": "一對一排位賽", "to": "bye"}, {"message": "改天再說", "to": "bye"}]},
            {"tag": "bye", "name": "競技場管理員", "message": "隨時再來。"}])")}}),
    };
}

inline std::map<std::string, std::string> RoadTables() {
    return {{"QuestData/Script/testStage.json", R"([
        {"eventID": 1, "timeType": 1, "timeValue": 0.5, "eventType": 1, "eventParam1": 9000001, "eventParam2": 3,
         "eventParam3": 2},
        {"eventID": 2, "timeType": 2, "eventType": 11, "isAvailability": true, "nextEventID": 3},
        {"eventID": 3, "timeType": 2, "eventType": 6}])"},
            {"LobbyNPC.json", R"([
        {"id": 1, "name": "任務看板", "time": {"dateBegin": "", "dateEnd": "", "weekdays": [], "hourBegin": 0, "hourEnd": 24},
         "levelLimit": 0, "clearArea": [], "notClearArea": [], "prefabType": 1, "prefabName": "SO_QuestBoard",
         "position": [2.5, 0, -4], "rotation": 0, "animation": "", "story": "", "function": [], "SPTag": [], "SPFunction": []},
        {"id": 2, "name": "競技場管理員", "time": {"dateBegin": "", "dateEnd": "", "weekdays": [], "hourBegin": 0, "hourEnd": 24},
         "levelLimit": 1, "clearArea": [], "notClearArea": [], "prefabType": 0, "prefabName": "NPC_ArenaKeeper",
         "position": [-3, 0, 6.5], "rotation": 180, "animation": "Idle_01", "story": "npc_duel", "function": [4, 2],
         "SPTag": ["rank_0"], "SPFunction": [4]}])"}};
}
