#pragma once
// The network component of an avatar in the 3D lobby, which the avatar's view observes alone (unreliably,
// on change). It names the avatar after its owner, copies the owner's identity, skills, move speed and
// voice into the fighter, streams the action state and the pose (in that order, unlike the battle's
// stream), glides remote copies toward the last received pose, and keeps the own avatar's last position
// in the settings for the next visit. No status table, no registration, no minimap marker.
//
//   view->SetViewID(client.AllocateViewID());
//   avatar->GetComponent<LobbyPlayerNetwork>()->Init();   // after the owner's properties are published
#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/multiplayer/NetworkedComponent.h"

class ActionActor;

class LobbyPlayerNetwork : public platform::net::NetworkedComponent, public platform::net::NetworkObservable {
public:
    static constexpr float kSmoothing = 10;

    platform::Handle<ActionActor> actionActorScript;
    // True until the first stream packet after Init (or after enabling) has been read.
    bool firstTake = true;
    platform::Vector3 correctPlayerPos;
    platform::Quaternion correctPlayerRot = platform::Quaternion::Identity();

    // Names the avatar "User" + the view owner's actor number and copies the owner's properties into
    // the fighter. Logs an error and stops at a view without an owner or a property that is missing or
    // not an integer; what was set before stays.
    void Init();

    void SyncViewState(platform::net::SyncStream& stream,
                         const platform::net::MessageInfo& info) override;

protected:
    void WhenWoken() override;
    void WhenEnabled() override;
    void Update() override;
    void WhenDestroyed() override;

private:
    ActionActor* Fighter();
};
