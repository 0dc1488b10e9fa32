/*
 * Decides, for each fighter that touches an armed trigger, whether this client reports the hit to
 * the arena. A touch passes the cheap refusals first (disarmed, excluded source, already listed,
 * no running match, not a fighter), then the reporting rule, and is finally listed so that it
 * cannot count again. Enabling the object clears that list, which starts a new activation.
 */
#include "game/fighters/DamageVolume.h"

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/services/PooledCopies.h"
#include "platform/core/Json.h"
#include "platform/engine/Collider.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

// Ownership is read from the name alone: "NPC5" counts as computer-controlled, "User1" does not.
bool IsNPCName(const std::string& name) {
    return name.starts_with("NPC");
}

}  // namespace

void DamageVolume::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("DamageVolume",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* volume = object.AddComponent<DamageVolume>();
                       auto it = properties.find("isPenetrate");
                       // A missing setting keeps the member's default of true, while a value of
                       // another type fails the template instead of being converted.
                       if (it == properties.end()) return platform::Success();
                       if (!it->is_boolean())
                           return platform::Status::Failure("isPenetrate: expected boolean");
                       volume->isPenetrate = it->get<bool>();
                       return platform::Success();
                   });
}

void DamageVolume::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("WhenTriggerEntered", &DamageVolume::WhenTriggerEntered);
}

void DamageVolume::WhenEnabled() {
    ResetCollider();
}

void DamageVolume::Start() {
    if (!hitsPlayers) hitsPlayers.emplace();
    // A pooled volume keeps its list from one use to the next; room for a crowd from the start.
    hitsPlayers->reserve(16);
}

void DamageVolume::ResetCollider() {
    // Clearing keeps the vector's capacity, so the room reserved in Start survives reuse.
    if (hitsPlayers) hitsPlayers->clear();
}

void DamageVolume::Recycle() {
    // Disarmed first, so a touch that still arrives is ignored and a reused copy does nothing
    // until its owner arms it.
    isEnable = false;
    GiveBackCopy(Object());
}

void DamageVolume::WhenTriggerEntered(platform::Collider* other) {
    if (!isEnable || !other) return;
    const std::string& name = other->Object().Name();
    if (name == sourcePlayerName && (targetTeam == Enemies || targetTeam == AlliesButSource)) return;
    if (!hitsPlayers) hitsPlayers.emplace();
    for (const std::string& hit : *hitsPlayers)
        if (hit == name) return;
    // Checked before the name is listed, so a touch outside the match does not use up that
    // fighter's one hit.
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::GameStart) return;

    if (!arenaMainControllerScript)
        if (ArenaMain* arena = ArenaMain::Instance())
            arenaMainControllerScript = arena->HandleOf<ArenaMain>();
    auto* touched = other->Object().GetComponent<ActionActor>();
    if (!touched) return;

    auto& client = platform::net::MultiplayerClient::Get();
    const std::string own = "User" + std::to_string(client.LocalPlayer().ActorNumber());
    auto isOwnName = [&](const std::string& n) { return n == own; };
    bool report = false;
    if (targetTeam == SourceOnly) {
        report = name == sourcePlayerName &&
                 (isOwnName(sourcePlayerName) || (client.IsRoomHost() && IsNPCName(sourcePlayerName)));
    } else if (targetTeam == Enemies || targetTeam == AlliesButSource || targetTeam == AlliesAndSource) {
        // A touched player reports for itself, a touched NPC is reported by the attacking player,
        // and NPC against NPC falls to the room host. So User1 hitting User2 is sent by actor 2,
        // and User3 hitting NPC5 by actor 3. Other target codes leave report false.
        bool side = targetTeam == Enemies ? touched->myTeam != sourceTeam : touched->myTeam == sourceTeam;
        report = side && (isOwnName(name) || (IsNPCName(name) && isOwnName(sourcePlayerName)) ||
                          (client.IsRoomHost() && IsNPCName(name) && IsNPCName(sourcePlayerName)));
    }
    if (report)
        if (ArenaMain* arena = arenaMainControllerScript.Get())
            arena->BeHitted(sourcePlayerName, name, GetTransform().Position(), skillID);

    // This does not depend on report, so clients that stay silent retire their copy on the same
    // touch as the one that reports.
    if (!isPenetrate && touched->myTeam != sourceTeam) Recycle();
    hitsPlayers->push_back(name);
}
