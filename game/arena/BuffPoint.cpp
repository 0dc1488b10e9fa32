/*
 * Turns trigger entries and exits into a capture count. The two trigger handlers keep innerList in
 * order of entry, and Update prunes it, asks IsConquesting and adds the frame time to
 * conquestTime. At the limit the room host passes the point's name and the first fighter's name to
 * the arena. Fighters are told apart by object name throughout, so those names must differ.
 */
#include "game/arena/BuffPoint.h"

#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/fighters/ActionActor.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"

void BuffPoint::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("BuffPoint",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* point = object.AddComponent<BuffPoint>();
                       if (auto id = properties.find("buffID"); id != properties.end()) {
                           if (!id->is_number_integer())
                               return platform::Status::Failure("buffID: expected integer");
                           point->buffID = id->get<int>();
                       }
                       // Both properties are optional, and one of the wrong type fails the
                       // template. A name that matches no child leaves the handle empty and no
                       // ring is drawn; among children of the same name the last one wins.
                       if (auto ring = properties.find("tipTransform"); ring != properties.end()) {
                           if (!ring->is_string()) return platform::Status::Failure("tipTransform: expected text");
                           for (const auto& child : object.Children())
                               if (child->Name() == ring->get<std::string>()) point->tipTransform = child->GetHandle();
                       }
                       return platform::Success();
                   });
}

void BuffPoint::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("WhenTriggerEntered", &BuffPoint::WhenTriggerEntered);
    ops.Add("WhenTriggerLeft", &BuffPoint::WhenTriggerLeft);
}

void BuffPoint::Clear() {
    isEnable = true;
    conquestTime = 0;
    innerList.clear();
}

void BuffPoint::WhenEnabled() {
    Clear();
}

void BuffPoint::Start() {
    Clear();
}

// Skips empty handles, because the trigger handlers also ask between two prunings by Update. Teams
// 0 and 0 give true, 0 and 1 give false, and an empty list gives false.
bool BuffPoint::IsConquesting() const {
    const ActionActor* first = nullptr;
    for (const auto& inside : innerList) {
        const ActionActor* fighter = inside.Get();
        if (!fighter) continue;
        if (!first)
            first = fighter;
        else if (fighter->myTeam != first->myTeam)
            return false;
    }
    return first != nullptr;
}

void BuffPoint::WhenTriggerEntered(platform::Collider* other) {
    if (!other) return;
    const std::string& name = other->Object().Name();
    for (const auto& inside : innerList)
        if (inside && inside->Object().Name() == name) return;
    ActionActor* fighter = other->Object().GetComponent<ActionActor>();
    if (!fighter || fighter->isNPC) return;
    innerList.push_back(fighter->HandleOf<ActionActor>());
    // Only the first one in restarts the count; a team-mate or an enemy joining later keeps the
    // progress.
    if (innerList.size() == 1) conquestTime = 0;
}

void BuffPoint::WhenTriggerLeft(platform::Collider* other) {
    if (!other) return;
    // Taken before the erase so that the two states can be compared. With teams 0 and 1 inside,
    // the enemy leaving turns false into true and resets the count; with two team-mates it is true
    // both times and the count goes on.
    const bool wasConquesting = IsConquesting();
    const std::string& name = other->Object().Name();
    auto leaving = std::find_if(innerList.begin(), innerList.end(),
                                [&](const auto& inside) { return inside && inside->Object().Name() == name; });
    if (leaving == innerList.end()) return;
    innerList.erase(leaving);
    // Leaving a contested point restarts the count for the one team left.
    if ((!wasConquesting && IsConquesting()) || innerList.empty()) conquestTime = 0;
}

void BuffPoint::ShowRing(float seconds) {
    platform::SceneObject* ring = tipTransform.Get();
    if (!ring) return;
    // Two seconds give a width of 1.25 * 2 = 2.5, and the cap is 1.25 * 4 = 5.
    const float width = std::min(kRingPerSecond * seconds, kRingPerSecond * kConquestSeconds);
    ring->GetTransform().SetLocalScale({width, kRingHeight, width});
}

void BuffPoint::Update() {
    if (!isEnable) {
        if (platform::SceneObject* ring = tipTransform.Get()) ring->GetTransform().SetLocalScale({0, 0, 0});
        return;
    }
    // Fighters destroyed meanwhile no longer count.
    std::erase_if(innerList, [](const auto& inside) { return !inside; });
    // Pruning comes first because this test dereferences each handle unchecked. A downed fighter
    // must enter again to count. Unlike walking out, going down leaves conquestTime alone, so a
    // point contested at 2 s resumes from 2.
    auto down = std::find_if(innerList.begin(), innerList.end(),
                             [](const auto& inside) { return inside->CurrentActionState() == ActionActor::Down; });
    if (down != innerList.end()) innerList.erase(down);
    if (!IsConquesting()) {
        ShowRing(conquestTime);
        return;
    }
    conquestTime += static_cast<float>(platform::Engine::Require().GetTime().DeltaTime());
    if (conquestTime >= kConquestSeconds) {
        // A client that is not the host stays enabled and comes back here every frame, so the
        // count is held at the limit until the point is retired.
        conquestTime = kConquestSeconds;
        if (platform::net::MultiplayerClient::Get().IsRoomHost()) {
            // The list cannot be empty here, since IsConquesting was true for it after the
            // pruning.
            if (ArenaMain* arena = ArenaMain::Instance())
                arena->ConquestBuffPoint(Object().Name(), innerList.front()->Object().Name());
            // Makes the next Update return early, so the host reports a capture once.
            isEnable = false;
        }
    }
    ShowRing(conquestTime);
}
