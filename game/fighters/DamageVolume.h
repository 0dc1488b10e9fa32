#pragma once
// A skill's hit volume: a trigger on a pooled copy, armed by the fighter that made it. Every client holds
// the same volume; on each touch the reporting rule picks the one client that tells the battle about the
// hit, and every client records the touched fighter so that it is touched once per activation.
//
//   volume->isEnable = true;  volume->sourcePlayerName = fighter.Name();  volume->targetTeam = 0;
//   // the engine's "WhenTriggerEntered" then runs the hit test
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ArenaMain;

namespace platform {
class Collider;
class OperationTable;
class TemplateComponents;
}  // namespace platform

class DamageVolume : public platform::Component {
public:
    // Target codes.
    enum TargetCode : int { Enemies = 0, AlliesButSource = 1, AlliesAndSource = 2, SourceOnly = 3 };

    std::string sourcePlayerName;
    int sourceTeam = 0;
    bool attachPlayer = false;
    // A template setting: the volume goes on after hitting an enemy.
    bool isPenetrate = true;
    int targetTeam = Enemies;
    int skillID = 0;
    // Names touched during this activation; made when the volume first starts.
    std::optional<std::vector<std::string>> hitsPlayers;
    platform::Handle<ArenaMain> arenaMainControllerScript;
    bool isEnable = false;

    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&DamageVolume::hitsPlayers, &DamageVolume::arenaMainControllerScript);
    }

    // Lets hit-volume templates name "DamageVolume" with "isPenetrate".
    static void RegisterTemplateType(platform::TemplateComponents& types);
    static void DeclareOperations(platform::OperationTable& ops);

    // Empties the touched names.
    void ResetCollider();
    // Ends the volume: disabled, then back to its pool (or destroyed when not pooled).
    void Recycle();
    // The hit test.
    void WhenTriggerEntered(platform::Collider* other);

protected:
    void WhenEnabled() override;
    void Start() override;
};
