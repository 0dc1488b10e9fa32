/*
 * Keeps a lobby avatar in step between its owner and the other clients. Init names it and copies
 * the owner's properties into the fighter; SyncViewState then writes the pose on the owning side
 * and stores it as a target on the others. Update moves remote copies toward that target, with
 * firstTake holding it back until a first full pose has arrived. On destruction the own avatar's
 * position is saved to the settings.
 */
#include "game/realtime/LobbyPlayerNetwork.h"

#include <string>

#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/RelayManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

using platform::net::MultiplayerClient;

void LobbyPlayerNetwork::WhenWoken() {
    // Input stays off until Init has learned from the view whether this avatar is ours.
    if (ActionActor* fighter = Fighter()) fighter->isControllable = false;
}

void LobbyPlayerNetwork::WhenEnabled() {
    // The pose may be stale after a pause, so the next packet places the avatar directly instead
    // of gliding it there.
    firstTake = true;
}

// Looks the fighter up on first use and keeps a handle. The result can be null, so callers check
// it.
ActionActor* LobbyPlayerNetwork::Fighter() {
    if (!actionActorScript)
        if (auto* fighter = Object().GetComponent<ActionActor>())
            actionActorScript = fighter->HandleOf<ActionActor>();
    return actionActorScript.Get();
}

void LobbyPlayerNetwork::Init() {
    firstTake = true;
    // Drops the cached handle so that the fighter is looked up afresh on this object.
    actionActorScript.Reset();
    ActionActor* fighter = Fighter();
    platform::net::SyncedView* view = View();
    if (fighter) fighter->isControllable = view && view->IsMine();
    std::shared_ptr<const platform::net::NetPlayer> owner = view ? view->Owner() : nullptr;
    if (!owner) {
        platform::Log::Error("LobbyPlayerNetwork.Init: the view of " + Object().Name() + " has no owner");
        return;
    }
    Object().SetName("User" + std::to_string(owner->ActorNumber()));
    if (!fighter) return;

    auto read = [&](const char* key, int& out) {
        int32_t value = 0;
        if (!owner->TryGetProperty(key, value)) {
            platform::Log::Error(std::string("LobbyPlayerNetwork.Init: property ") + key +
                                 " is missing or not an integer");
            return false;
        }
        // Written only after a successful read, so a missing property leaves the fighter's old
        // value.
        out = value;
        return true;
    };
    int voice = 0;
    // The && chain stops at the first failure: without "Gender", team and class are already set
    // but no skill is read. Voice comes last and is needed only for the file name below.
    bool ok = read("Team", fighter->myTeam) && read("Class", fighter->myClass) &&
              read("Gender", fighter->myGender) && read("SkillID_Q", fighter->SkillID_Q) &&
              read("SkillID_W", fighter->SkillID_W) && read("SkillID_E", fighter->SkillID_E) &&
              read("SkillID_R", fighter->SkillID_R) && read("SkillID_T", fighter->SkillID_T) &&
              read("SkillLV_Q", fighter->SkillLV_Q) && read("SkillLV_W", fighter->SkillLV_W) &&
              read("SkillLV_E", fighter->SkillLV_E) && read("SkillLV_R", fighter->SkillLV_R) &&
              read("SkillLV_T", fighter->SkillLV_T) && read("MoveSpeed", fighter->moveSpeed) &&
              read("Voice", voice);
    if (!ok) return;
    fighter->VoicePrefabName = ClientData::AvatarData::GetCVFile(
        static_cast<ClientData::AvatarGender>(fighter->myGender), std::to_string(voice));
}

void LobbyPlayerNetwork::SyncViewState(platform::net::SyncStream& stream,
                                         const platform::net::MessageInfo&) {
    ActionActor* fighter = Fighter();
    platform::Transform& transform = GetTransform();
    if (stream.IsWriting()) {
        // A zero is sent when there is no fighter, because the reader takes values by position and
        // always expects the state first.
        stream.SendNext(fighter ? fighter->CurrentActionState() : int32_t{0});
        stream.SendNext(transform.Position());
        stream.SendNext(transform.Rotation());
        return;
    }
    int32_t state = 0;
    if (!stream.ReceiveNext(state)) return;
    if (fighter) fighter->CurrentActionState(state);
    // A packet cut short returns here with firstTake unchanged, so an incomplete first pose never
    // places the avatar.
    if (!stream.ReceiveNext(correctPlayerPos) || !stream.ReceiveNext(correctPlayerRot)) return;
    if (firstTake) {
        firstTake = false;
        transform.SetPosition(correctPlayerPos);
        transform.SetRotation(correctPlayerRot);
    }
}

void LobbyPlayerNetwork::Update() {
    const MultiplayerClient& client = MultiplayerClient::Get();
    platform::net::SyncedView* view = View();
    // Skips our own avatar, which local control moves, and waits for the first pose, since the
    // target is not meaningful before it.
    if (!client.IsConnected() || !client.InRoom() || (view && view->IsMine()) || firstTake) return;
    // The fraction of the remaining distance covered this frame. At 0.02 s it is 0.2, so two
    // frames cover 36 percent; from 0.1 s on it is capped at 1 and the avatar lands on the target
    // without overshooting.
    float t = std::min(kSmoothing * platform::Engine::Require().GetTime().DeltaTime(), 1.0f);
    platform::Transform& transform = GetTransform();
    transform.SetPosition(platform::Vector3::Lerp(transform.Position(), correctPlayerPos, t));
    transform.SetRotation(platform::Quaternion::Lerp(transform.Rotation(), correctPlayerRot, t));
}

void LobbyPlayerNetwork::WhenDestroyed() {
    ActionActor* fighter = Fighter();
    // isControllable stands for ownership here, so remote copies never overwrite the saved
    // position. The client must still be in the room at this point, or nothing is saved.
    if (!fighter || !fighter->isControllable || !MultiplayerClient::Get().InRoom()) return;
    RelayManager* relay = RelayManager::GetInstance();
    if (!relay || relay->currentLobbyName.empty()) return;
    platform::Vector3 p = GetTransform().LocalPosition();
    ClientData::instance().SystemSetting().lastPosInLobby = {p.x, p.y, p.z};
    ClientData::instance().SaveSystemSetting();
}
