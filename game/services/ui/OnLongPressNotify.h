#pragma once
// Forwards a long press on its object to another object: "OnLongPress" sends MethodName to
// TargetGameObject, with the notifier's own object (a platform::SceneObject*) as the argument.
//
//   auto* n = slot->AddComponent<OnLongPressNotify>();
//   n->TargetGameObject = window->GetHandle();
//   n->MethodName = "ShowDetail";
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

class OnLongPressNotify : public platform::Component {
public:
    platform::Handle<platform::SceneObject> TargetGameObject;
    // Set in the scene; not read.
    platform::Handle<platform::SceneObject> ParamObject;
    std::string MethodName;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&OnLongPressNotify::TargetGameObject, &OnLongPressNotify::ParamObject);
    }

    void OnLongPress();

    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("OnLongPress", &OnLongPressNotify::OnLongPress);
    }
};
