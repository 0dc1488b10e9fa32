#pragma once
// A set-up tool that turns a bare character model into a computer-controlled fighter template: `Exec`
// adds and wires the fighter, a kinematic body, a network view, the NPC network component, a character
// mover, the AI and the model controller. Nothing runs when the object starts or on any frame.
//
//   model->AddComponent<NPCHelper>()->Exec();
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class OperationTable;
class SceneObject;
}  // namespace platform

class NPCHelper : public platform::Component {
public:
    // The bones "Bip001 Chest" and "Dummy_Bip", found by `Exec`.
    platform::Handle<platform::SceneObject> ChestTarget;
    platform::Handle<platform::SceneObject> BoneRoot;

    void Exec();

    static void DeclareOperations(platform::OperationTable& ops);
};
