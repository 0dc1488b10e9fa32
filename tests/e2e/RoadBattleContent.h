#pragma once
// The art a stage battle of the fixture master data needs beyond the fixture packs, published by the
// local stack beside them: the models of the first stage's enemies, the attack clips of the fixture
// skills with their hit volumes, the volumes' templates, and the stage's map with its floor and its
// three spawn points. The first stage's script is replaced by a short one of the same form: three
// slimes half a second in, and the stage is cleared once none stands.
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
               radius + R"(}, {"type": "NetworkView"}, {"type": "ArenaNPCNetwork"}, {"type": "ActionAI"}],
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
            {"name": "Respawn3", "position": [4, 0, -6]}]})")}),
    };
}

inline std::map<std::string, std::string> RoadStageTables() {
    return {{"QuestData/Script/testStage.json", R"([
        {"eventID": 1, "timeType": 1, "timeValue": 0.5, "eventType": 1, "eventParam1": 9000001, "eventParam2": 3,
         "eventParam3": 2},
        {"eventID": 2, "timeType": 2, "eventType": 11, "isAvailability": true, "nextEventID": 3},
        {"eventID": 3, "timeType": 2, "eventType": 6}])"}};
}
