#pragma once
// The floating name board of a lobby character, made from the UI template "LobbyNPCBoard" (a `NameLabel`).
// Once per frame, after the frame's other work, it follows its object's point on the screen; it parks out
// of sight when the player stands more than 20 units away, when a wall stands between the player's chest
// and the character, or when there is no camera to place it by; it goes with the object it follows.
//
//   LobbyNPCBoard::CreateNPCBoard(&boxParent, chestBone, Caption::GetLobbyNPCName(5));
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Physics.h"

namespace platform {
class SceneObject;
class TemplateComponents;
class Transform;
class TextLabel;
}  // namespace platform

class ActionActor;

class LobbyNPCBoard : public platform::Component {
public:
    static constexpr const char* kTemplate = "LobbyNPCBoard";
    static constexpr float kShowRange = 20;
    static constexpr float kCoverRayLength = 21;
    static constexpr float kAboveAnchor = 0.75f;

    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::SceneObject> followObject;
    // The root of the followed object.
    platform::Handle<platform::SceneObject> HostTransform;
    platform::Handle<platform::SceneObject> UserPlayerTransform;
    platform::Handle<ActionActor> UserPlayerActionActor;
    platform::Vector3 OutOfScreen{56, 56, 56};
    static constexpr auto CopyMembers() {
        using B = LobbyNPCBoard;
        return std::tuple_cat(platform::CopyRemapped(&B::NameLabel),
                              platform::CopyFresh(&B::followObject, &B::HostTransform, &B::UserPlayerTransform,
                                                  &B::UserPlayerActionActor, &B::hits_));
    }

    // A board under `parent` (the scene root when null) that follows `followObject` and shows the name;
    // null without the template.
    static LobbyNPCBoard* CreateNPCBoard(platform::Transform* parent, platform::SceneObject* followObject,
                                         const std::string& npcName);

    // The template types "LobbyNPCBoard" (NameLabel: a path) and "LobbyNPCObject" (LobbyNPCID).
    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    void AfterUpdate() override;

private:
    void Park();
    void FindPlayer();
    bool Covered(platform::Vector3 anchor);

    std::vector<platform::RayHit> hits_;
};
