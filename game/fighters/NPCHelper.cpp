/*
 * Assembles a fighter in one pass: all components are added first, then wired to each other
 * through handles, and the named bones are looked up last. The helper keeps the two bone handles
 * as well as passing them on.
 */
#include "game/fighters/NPCHelper.h"

#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "platform/engine/Animation.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// The first descendant of that exact name, depth first; the object itself is not tested.
platform::SceneObject* FindDescendant(const platform::SceneObject& parent, const std::string& name) {
    for (const auto& child : parent.Children()) {
        // A child is tested before its own descendants, and its whole branch before the next
        // sibling, so the first match in that order wins.
        if (child->Name() == name) return child.get();
        if (platform::SceneObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// Turns a failed search into an empty handle, so a model without the bones needs no special case.
platform::Handle<platform::SceneObject> HandleTo(platform::SceneObject* object) {
    return object ? object->GetHandle() : platform::Handle<platform::SceneObject>();
}

}  // namespace

void NPCHelper::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Exec", &NPCHelper::Exec);
}

void NPCHelper::Exec() {
    platform::SceneObject& object = Object();
    auto* fighter = object.AddComponent<ActionActor>();
    auto* body = object.AddComponent<platform::RigidBody>();
    auto* view = object.AddComponent<platform::net::SyncedView>();
    auto* network = object.AddComponent<ArenaNPCNetwork>();
    auto* mover = object.AddComponent<platform::CharacterMover>();
    object.AddComponent<ActionAI>();
    auto* model = object.AddComponent<AvatarController>();

    // The animation must already be on the model; it is looked up, not added.
    model->animationComponent = object.GetComponent<platform::Animation>();
    fighter->AC = model->HandleOf<AvatarController>();

    body->useGravity = false;
    // A kinematic body is not pushed about by forces, which leaves movement to other components.
    body->isKinematic = true;

    network->actionActorScript = fighter->HandleOf<ActionActor>();
    fighter->isNPC = true;

    mover->center = {0, 0.75f, 0};
    mover->radius = 0.5f;
    mover->height = 1.37f;
    mover->slopeLimit = 45;
    mover->stepOffset = 0;

    ChestTarget = HandleTo(FindDescendant(object, "Bip001 Chest"));
    BoneRoot = HandleTo(FindDescendant(object, "Dummy_Bip"));
    // The fighter gets the same handle the helper stores, empty if the bone was not found.
    fighter->ChestTarget = ChestTarget;
    model->rootBoneDummy = BoneRoot;

    // The transform is no component here: the pose travels in the NPC component's own packet, which
    // replaces this list when the fighter is initialised.
    view->ClearObserved();
}
