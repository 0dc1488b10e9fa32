/*
 * Carries a fighter's casts and state between clients. The owner's calls go out through the view
 * as named remote calls, and on the receivers the method of that name checks the arguments before
 * it hands them to the local fighter. Beside them runs the stream: the owner writes pose, action
 * state and status table, and a copy keeps the pose as a target toward which the frame update
 * glides. The fighter handle found on waking serves the receiving, stream and smoothing code,
 * which checks it before use.
 */
#include "game/realtime/ArenaNetwork.h"

#include <algorithm>

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "platform/core/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Primitives.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"

using platform::net::RemoteCall;
using platform::net::RemoteCallTarget;

namespace {

constexpr int kSlotCount = 5;
// Share of the remaining way covered per second of frame time: a frame of 0.02 s moves a copy 5 ×
// 0.02 = 0.1 of the way to its target.
constexpr float kSmoothing = 5;

// The states in which a copy follows the received pose. In the others, PreAttack and Singing among
// them, the frame update leaves it where it stands.
bool Smoothed(int32_t state) {
    return state == ActionActor::Idle || state == ActionActor::Moving || state == ActionActor::PostAttack ||
           state == ActionActor::Knocking || state == ActionActor::KnockDown;
}

// The callers drop the whole call on false, so an index such as 5 or -1 does not reach the
// fighter.
bool ValidSlot(const RemoteCall& call, int32_t index) {
    if (index >= 0 && index < kSlotCount) return true;
    platform::Log::Error("Remote call \"" + call.Method() + "\": slot " + std::to_string(index) +
                         " is outside 0 to 4");
    return false;
}

}  // namespace

void ArenaNetwork::WhenWoken() {
    if (auto* fighter = Object().GetComponent<ActionActor>()) {
        actionActorScript = fighter->HandleOf<ActionActor>();
        // Control starts switched off, and nothing in this class switches it on.
        fighter->isControllable = false;
    }
}

void ArenaNetwork::WhenEnabled() {
    // An object enabled again snaps to its next packet instead of gliding over from where it last
    // stood.
    firstTake = true;
}

void ArenaNetwork::DeclareOperations(platform::OperationTable& ops) {
    // For a control or a clip event bound to it.
    ops.Add("CancelSkill", &ArenaNetwork::CancelSkill);
    // These names must equal the strings that the senders pass to `RPC`; a change on one side
    // alone breaks the call.
    ops.Add("Arena_SkillQ", &ArenaNetwork::Arena_SkillQ);
    ops.Add("Arena_SkillW", &ArenaNetwork::Arena_SkillW);
    ops.Add("Arena_SkillE", &ArenaNetwork::Arena_SkillE);
    ops.Add("Arena_SkillR", &ArenaNetwork::Arena_SkillR);
    ops.Add("Arena_SkillT", &ArenaNetwork::Arena_SkillT);
    ops.Add("Arena_Sing", &ArenaNetwork::Arena_Sing);
    ops.Add("Arena_CastSongSkill", &ArenaNetwork::Arena_CastSongSkill);
    ops.Add("Arena_CancelSkill", &ArenaNetwork::Arena_CancelSkill);
}

// ---- Sending

void ArenaNetwork::SendCast(const char* method, platform::Transform& from, int skillID, int power) {
    // The pose travels with the skill, so receivers start the cast where the caster stood and not
    // at their smoothed position. The order of the arguments must match `ReadCast`.
    if (auto* view = View())
        view->RPC(method, RemoteCallTarget::Others, from.Position(), from.Rotation(), skillID, power);
    else
        platform::Log::Error(std::string("Remote call \"") + method + "\" from a fighter without a view");
}

// This and the next four only send. `Others` leaves this client out, so its own fighter has to run
// the cast separately.
void ArenaNetwork::CB_Q(platform::Transform& r_Transform, int skillID, int power) {
    SendCast("Arena_SkillQ", r_Transform, skillID, power);
}
void ArenaNetwork::CB_W(platform::Transform& r_Transform, int skillID, int power) {
    SendCast("Arena_SkillW", r_Transform, skillID, power);
}
void ArenaNetwork::CB_E(platform::Transform& r_Transform, int skillID, int power) {
    SendCast("Arena_SkillE", r_Transform, skillID, power);
}
void ArenaNetwork::CB_R(platform::Transform& r_Transform, int skillID, int power) {
    SendCast("Arena_SkillR", r_Transform, skillID, power);
}
void ArenaNetwork::CB_T(platform::Transform& r_Transform, int skillID, int power) {
    SendCast("Arena_SkillT", r_Transform, skillID, power);
}

void ArenaNetwork::CB_Sing(platform::Transform& r_Transform, int SingIndex) {
    if (auto* view = View())
        view->RPC("Arena_Sing", RemoteCallTarget::Others, r_Transform.Position(), r_Transform.Rotation(), SingIndex);
    else
        platform::Log::Error("Remote call \"Arena_Sing\" from a fighter without a view");
}

void ArenaNetwork::CB_CastSongSkill(int singIndex, int power) {
    // `All` brings the call back to the sender through `Arena_CastSongSkill`, so a caller that
    // also cast the song directly would cast it twice.
    if (auto* view = View())
        view->RPC("Arena_CastSongSkill", RemoteCallTarget::All, singIndex, power);
    else
        platform::Log::Error("Remote call \"Arena_CastSongSkill\" from a fighter without a view");
}

void ArenaNetwork::CancelSkill() {
    if (auto* view = View())
        view->RPC("Arena_CancelSkill", RemoteCallTarget::Others);
    else
        platform::Log::Error("Remote call \"Arena_CancelSkill\" from a fighter without a view");
}

// ---- Receiving

ActionActor* ArenaNetwork::ReceivingFighter(const RemoteCall& call) const {
    ActionActor* fighter = actionActorScript.Get();
    if (!fighter)
        platform::Log::Error("Remote call \"" + call.Method() + "\" for \"" + Object().Name() +
                             "\", which has no fighter");
    return fighter;
}

// All checks come before the first change to the fighter, so a dropped call leaves its pose and
// state as they were. On null the two output values are not to be used.
ActionActor* ArenaNetwork::ReadCast(const RemoteCall& call, int32_t& skillID, int32_t& power) {
    platform::Vector3 position;
    platform::Quaternion rotation;
    if (!call.Read(position, rotation, skillID, power)) return nullptr;
    if (!SkillComponentData::GetInstance().GetSkillComponentInfo(skillID)) {
        platform::Log::Error("Remote call \"" + call.Method() + "\": unknown skill " +
                             std::to_string(skillID));
        return nullptr;
    }
    ActionActor* fighter = ReceivingFighter(call);
    if (!fighter) return nullptr;
    // The cast starts from the pose the caster had.
    fighter->GetTransform().SetPosition(position);
    fighter->GetTransform().SetRotation(rotation);
    return fighter;
}

// The five cast receivers differ only in the fighter method they end in.
void ArenaNetwork::Arena_SkillQ(const RemoteCall& call) {
    int32_t skillID = 0, power = 0;
    if (ActionActor* fighter = ReadCast(call, skillID, power)) fighter->CB_Q(skillID, power);
}
void ArenaNetwork::Arena_SkillW(const RemoteCall& call) {
    int32_t skillID = 0, power = 0;
    if (ActionActor* fighter = ReadCast(call, skillID, power)) fighter->CB_W(skillID, power);
}
void ArenaNetwork::Arena_SkillE(const RemoteCall& call) {
    int32_t skillID = 0, power = 0;
    if (ActionActor* fighter = ReadCast(call, skillID, power)) fighter->CB_E(skillID, power);
}
void ArenaNetwork::Arena_SkillR(const RemoteCall& call) {
    int32_t skillID = 0, power = 0;
    if (ActionActor* fighter = ReadCast(call, skillID, power)) fighter->CB_R(skillID, power);
}
void ArenaNetwork::Arena_SkillT(const RemoteCall& call) {
    int32_t skillID = 0, power = 0;
    if (ActionActor* fighter = ReadCast(call, skillID, power)) fighter->CB_T(skillID, power);
}

void ArenaNetwork::Arena_Sing(const RemoteCall& call) {
    platform::Vector3 position;
    platform::Quaternion rotation;
    int32_t singIndex = 0;
    // A song start carries a slot and no skill id, so the range check takes the place of the table
    // lookup. It comes before the pose is applied.
    if (!call.Read(position, rotation, singIndex) || !ValidSlot(call, singIndex)) return;
    ActionActor* fighter = ReceivingFighter(call);
    if (!fighter) return;
    fighter->GetTransform().SetPosition(position);
    fighter->GetTransform().SetRotation(rotation);
    fighter->CB_Sing(singIndex);
}

void ArenaNetwork::Arena_CastSongSkill(const RemoteCall& call) {
    int32_t singIndex = 0, power = 0;
    if (!call.Read(singIndex, power) || !ValidSlot(call, singIndex)) return;
    // No pose is sent with a song cast; the fighter casts from where it is.
    if (ActionActor* fighter = ReceivingFighter(call)) fighter->CB_CastSongSkill(singIndex, power);
}

void ArenaNetwork::Arena_CancelSkill(const RemoteCall& call) {
    // A read without targets still checks the call: one that carries an argument is refused.
    if (!call.Read()) return;
    if (ActionActor* fighter = ReceivingFighter(call)) fighter->CB_CancelSkill();
}

void ArenaNetwork::CB_Dead() {
    if (ActionActor* fighter = actionActorScript.Get()) fighter->CB_Dead();
}

// ---- Stream and smoothing

void ArenaNetwork::SyncViewState(platform::net::SyncStream& stream, const platform::net::MessageInfo&) {
    platform::Transform& t = GetTransform();
    ActionActor* fighter = actionActorScript.Get();
    if (stream.IsWriting()) {
        stream.SendNext(t.Position());
        stream.SendNext(t.Rotation());
        // Without a fighter Idle is sent in its place, so the packet keeps its four items in the
        // order the reader expects.
        stream.SendNext(fighter ? fighter->CurrentActionState() : static_cast<int32_t>(ActionActor::Idle));
        stream.SendNext(actorStatus);
        return;
    }
    // An item that cannot be read ends the read, and what came before it stays. A bad third item
    // thus leaves the new target pose in place, keeps the old status table and leaves `firstTake`
    // true, so a later whole packet still does the snap.
    if (!stream.ReceiveNext(correctPlayerPos) || !stream.ReceiveNext(correctPlayerRot)) return;
    int32_t state = 0;
    if (!stream.ReceiveNext(state)) return;
    // Assigned on every packet, so the state's side effects run on copies too.
    if (fighter) fighter->CurrentActionState(state);
    if (!stream.ReceiveNext(actorStatus)) return;
    if (firstTake) {
        firstTake = false;
        t.SetPosition(correctPlayerPos);
        t.SetRotation(correctPlayerRot);
    }
}

void ArenaNetwork::Update() {
    if (!platform::net::MultiplayerClient::Get().IsConnected()) return;
    platform::net::SyncedView* view = View();
    // The owner's pose is the source of the stream and must not be pulled toward a target.
    if (!view || view->IsMine()) return;
    ArenaReferee* referee = ArenaReferee::Instance();
    // This relies on the order of the enum: in every state after `GameStart` the copies stand
    // still.
    if (!referee || static_cast<int>(referee->GameState) > static_cast<int>(ArenaGameState::GameStart))
        return;
    ActionActor* fighter = actionActorScript.Get();
    if (!fighter || !Smoothed(fighter->CurrentActionState())) return;
    // The cap keeps a long frame from going past the target: 0.5 s would give 2.5 and is cut to 1,
    // the whole way.
    float t = std::min(kSmoothing * platform::Engine::Require().GetTime().DeltaTime(), 1.0f);
    platform::Transform& transform = GetTransform();
    transform.SetPosition(platform::Vector3::Lerp(transform.Position(), correctPlayerPos, t));
    transform.SetRotation(platform::Quaternion::Lerp(transform.Rotation(), correctPlayerRot, t));
}

// ---- Minimap marker

bool ArenaNetwork::AddMiniMapMarker() {
    ActionActor* fighter = actionActorScript.Get();
    int32_t localTeam = 0;
    // Checked before anything is created, so a failure leaves no sphere behind.
    if (!platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", localTeam)) {
        platform::Log::Error("Set-up of " + actorName +
                             ": the local player's \"Team\" is missing or not an integer");
        return false;
    }
    platform::SceneObject* marker = platform::CreatePrimitive(platform::PrimitiveType::Sphere);
    marker->SetName("MiniMapObject");
    marker->GetTransform().SetParent(&GetTransform());
    marker->GetTransform().SetLocalPosition({0, 0.5f, 0});
    marker->GetTransform().SetLocalScale({2, 2, 2});
    if (int layer = platform::Engine::Require().Single<platform::Layers>().NameToLayer("Minimap"); layer >= 0)
        marker->SetLayer(layer);
    else
        platform::Log::Warning("No layer \"Minimap\" for the minimap marker of " + actorName);
    // Without a fighter the marker counts as an opponent's and turns red.
    bool ally = fighter && fighter->myTeam == localTeam;
    auto* renderer = marker->GetComponent<platform::MeshDrawer>();
    auto material =
        platform::Resources::Current().Load<platform::Material>(ally ? "SolidGreenMark" : "SolidRedMark");
    if (material) renderer->SetSharedMaterial(std::move(material));
    // A marker never collides.
    if (auto* collider = marker->GetComponent<platform::SphereCollider>()) {
        // Disabled first, so that it cannot collide even if the destruction takes effect only
        // later.
        collider->SetEnabled(false);
        platform::Scenes().Destroy(collider);
    }
    return true;
}
