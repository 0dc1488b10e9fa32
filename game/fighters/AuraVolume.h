#pragma once
// The trigger volume of an aura buff: a pooled copy of the aura template that follows its owner and hands
// the row's buff (`parameter2`) to the fighters that the row's `parameter1` accepts, through the battle
// controller by name. It hands the buff out again every 0.5 s to everyone listed, and takes it back when a
// fighter leaves or the aura ends. Every client runs its own copy of the aura; visibility only hides the
// children.
//
//   aura->isEnable = true;  aura->sourcePlayerName = owner.Name();  aura->buffID = auraBuffId;
//   aura->Show(false);   // the trigger still works
//   aura->Recycle();     // hand-outs taken back, the copy given back to its pool
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

class ActionActor;
class ArenaMain;

namespace platform {
class Collider;
class OperationTable;
class SceneObject;
class TemplateComponents;
}  // namespace platform

class AuraVolume : public platform::Component {
public:
    static constexpr double kRefreshSeconds = 0.5;

    std::string sourcePlayerName;
    int sourceTeam = 0;
    // The owner's object, whose transform is followed while attached.
    platform::Handle<platform::SceneObject> sourceTransform;
    bool attachPlayer = false;
    // Id of the AURA row.
    int buffID = 0;
    // Fighters that got the buff and have not left, in order of entry; a name may be listed twice.
    std::optional<std::vector<std::string>> hitsPlayers;
    platform::Handle<ArenaMain> arenaMainControllerScript;
    bool isEnable = false;

    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&AuraVolume::sourceTransform, &AuraVolume::hitsPlayers,
                                   &AuraVolume::arenaMainControllerScript);
    }

    // Lets hit-volume templates name "AuraVolume".
    static void RegisterTemplateType(platform::TemplateComponents& types);
    static void DeclareOperations(platform::OperationTable& ops);

    // Every direct child on or off.
    void Show(bool isShow);
    // Takes the buff back from everyone listed and gives the copy back to its pool (destroyed when it is
    // not pooled).
    void Recycle();
    void WhenTriggerEntered(platform::Collider* other);
    void WhenTriggerLeft(platform::Collider* other);

protected:
    void Start() override;
    void WhenEnabled() override;
    void Update() override;

private:
    platform::Task RefreshBuff();
    // The fighter of a collider, when the row's receiver rule takes it.
    ActionActor* Accepted(platform::Collider* other, int receivers) const;
    ArenaMain* Arena();

    bool started_ = false;
    // Set when a pooled copy comes back into use: its refresh starts again once its owner has set it up.
    bool refreshPending_ = false;
};
