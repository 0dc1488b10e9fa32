#pragma once
// The network component of a fighter in a battle, shared by players' and computer-controlled fighters:
// the battle name under which the referee knows the fighter, its status table, the stream of its pose,
// action state and table from the owning client, the smoothing of remote copies, and the remote calls
// that replay casts, song starts, song casts and cancels on the other clients.
//
//   if (ArenaNetwork* net = referee->Find("User1")) int hp = net->Status("HP");
//   net->CB_W(fighter->GetTransform(), skillID, 0);   // the fighter's own cast, to the other clients
//   net->SetStatus("SP", net->Status("SP") - cost);
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/multiplayer/NetValue.h"
#include "platform/multiplayer/NetworkedComponent.h"
#include "platform/multiplayer/SyncedView.h"

class ActionActor;

namespace platform {
class OperationTable;
}

class ArenaNetwork : public platform::net::NetworkedComponent, public platform::net::NetworkObservable {
public:
    platform::Handle<ActionActor> actionActorScript;
    // "User" + the owner's actor number, or "NPC" + the view id; empty until initialised.
    std::string actorName;
    // "HP", "MaxHP", "SP", "MaxSP", "MaxShield"; "Shield" on computer-controlled fighters, "Alpha", "Beta"
    // and "Gamma" on singers. Empty until initialised; every stream packet replaces it on remote copies.
    platform::net::IntTable actorStatus;
    platform::Vector3 correctPlayerPos;
    platform::Quaternion correctPlayerRot;
    // True until the first stream packet after the component was enabled has been read.
    bool firstTake = true;

    // The status value, 0 when the table lacks it.
    int32_t Status(const std::string& key) const {
        auto it = actorStatus.find(key);
        return it == actorStatus.end() ? 0 : it->second;
    }
    bool HasStatus(const std::string& key) const { return actorStatus.count(key) != 0; }
    void SetStatus(const std::string& key, int32_t value) { actorStatus[key] = value; }

    // A cast of slot Q … T from the pose of `r_Transform`, sent to the other clients.
    void CB_Q(platform::Transform& r_Transform, int skillID, int power);
    void CB_W(platform::Transform& r_Transform, int skillID, int power);
    void CB_E(platform::Transform& r_Transform, int skillID, int power);
    void CB_R(platform::Transform& r_Transform, int skillID, int power);
    void CB_T(platform::Transform& r_Transform, int skillID, int power);
    // A song start of slot `SingIndex` (0 … 4), sent to the other clients.
    void CB_Sing(platform::Transform& r_Transform, int SingIndex);
    // A song cast, sent to every client, this one included.
    void CB_CastSongSkill(int singIndex, int power);
    // A skill cancel, sent to the other clients.
    void CancelSkill();

    // Receivers of the calls above; input from another client, checked before the fighter sees it.
    void Arena_SkillQ(const platform::net::RemoteCall& call);
    void Arena_SkillW(const platform::net::RemoteCall& call);
    void Arena_SkillE(const platform::net::RemoteCall& call);
    void Arena_SkillR(const platform::net::RemoteCall& call);
    void Arena_SkillT(const platform::net::RemoteCall& call);
    void Arena_Sing(const platform::net::RemoteCall& call);
    void Arena_CastSongSkill(const platform::net::RemoteCall& call);
    void Arena_CancelSkill(const platform::net::RemoteCall& call);

    // The referee's kill, on the client that decides this fighter's death; nothing is sent.
    void CB_Dead();

    void SyncViewState(platform::net::SyncStream& stream,
                         const platform::net::MessageInfo& info) override;

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenWoken() override;
    void WhenEnabled() override;
    // Glides a remote copy toward the last received pose.
    void Update() override;

    // The sphere on the "Minimap" layer: green on the local player's team, red otherwise. False (logged)
    // without the local player's "Team".
    bool AddMiniMapMarker();

private:
    void SendCast(const char* method, platform::Transform& from, int skillID, int power);
    ActionActor* ReceivingFighter(const platform::net::RemoteCall& call) const;
    // The checked arguments of a cast, with the fighter put at the caster's pose; null when dropped.
    ActionActor* ReadCast(const platform::net::RemoteCall& call, int32_t& skillID, int32_t& power);
};
