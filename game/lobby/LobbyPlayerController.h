#pragma once
// Tap-to-walk for an avatar in the 3D lobby: a tap on the floor (see LobbyGround) sets a target point and
// the avatar walks there in a straight line, height included, at kMoveSpeed units a second, turning
// toward it at kTurnSpeed radians a second, with its idle clip while standing and its run clip while
// walking. The avatar needs an animation component; it has no parent, so its local position is its place
// in the world.
//
//   auto* walker = avatar->AddComponent<LobbyPlayerController>();   // clips loaded when it starts
//   walker->Move();                    // takes the floor point under the pointer as the new target
//   walker->State;                     // 0 standing, 1 walking
#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"

namespace platform {
class Animation;
class Transform;
}  // namespace platform

class LobbyPlayerController : public platform::Component {
public:
    static constexpr float kMoveSpeed = 5;
    static constexpr float kTurnSpeed = 10;
    // Closer than this to the target the avatar no longer turns.
    static constexpr float kTurnEpsilon = 1e-3f;
    // Floor objects carry this tag; a tap on anything else leaves the target where it is.
    static constexpr const char* kGroundTag = "SceneGround";

    bool isControllable = true;
    platform::Transform* cachedTransform = nullptr;
    platform::Vector3 cachedPosition;
    platform::Vector3 targetPosition;
    platform::Handle<platform::Animation> myAnim;
    std::string IdleAnimationName = "PF_0_idle_01";
    std::string RunAnimationName = "PF_0_run";
    int32_t State = 0;

    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&LobbyPlayerController::cachedTransform, &LobbyPlayerController::myAnim);
    }

    // A ray from the main camera through the pointer; the nearest hit sets the target when it is floor.
    void Move();

protected:
    void Start() override;
    void Update() override;
};
