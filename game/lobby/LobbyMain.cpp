/*
 * Keeps the own avatar and a limited set of other members in step with the realtime room. Waking
 * registers the instance and checks the connection, Start fills the pools and asks to join a room,
 * and InitMyPlayer then takes a view id and publishes the look. Other members pass from
 * InitOtherPlayers through Drawable to CreatePlayer, and leave through DeleteVisiblePlayer, which
 * parks their copies for reuse. otherPlayers and currentShowPlayers must change together: a member
 * is counted as soon as it is recorded, before its copy exists.
 */
#include "game/lobby/LobbyMain.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/LobbyView.h"
#include "game/realtime/LobbyPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/LobbyRecords.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/fx/WeightedTarget.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/TextLabel.h"

using platform::SceneObject;
using platform::net::MultiplayerClient;
using platform::net::NetPlayer;

namespace {

// Held by the engine and not in a static, so that several engines in one process each find their
// own lobby.
struct LobbyMainRegistration {
    platform::Handle<LobbyMain> current;
};

// The box belongs to LobbyMode and is not this class's own msgBoxPanel. Without a LobbyMode the
// answer is null, and callers go on without a notice.
MsgBoxPanel* RouterBox() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

// "ArenaDisconnect" in the router's box, then the room alone again.
void ReloadRoom() {
    if (MsgBoxPanel* box = RouterBox()) box->Show("", Caption::Get("ArenaDisconnect"));
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoLobbyScene());
}

}  // namespace

// Null without a current engine, without a registration, with an emptied handle, and also for a
// lobby whose object is already marked destroyed although the handle still resolves.
LobbyMain* LobbyMain::Instance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* registration = engine ? engine->Find<LobbyMainRegistration>() : nullptr;
    LobbyMain* lobby = registration ? registration->current.Get() : nullptr;
    return lobby && !lobby->Object().IsDestroyed() ? lobby : nullptr;
}

// These texts tie the methods to callers that know only names: the remote call sent by
// UpdateMyPlayer and the buttons made in BuildScene. A name changed here must be changed there
// too.
void LobbyMain::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Lobby_UpdatePlayer", &LobbyMain::Lobby_UpdatePlayer);
    ops.Add("OpenLobbyPanel", &LobbyMain::OpenLobbyPanel);
    ops.Add("BackToMyRoom", &LobbyMain::BackToMyRoom);
    ops.Add("LobbyNPCAction", &LobbyMain::LobbyNPCAction);
}

// Registers before the connection check, so Instance() answers even while an unconnected lobby is
// being left. The limit is read here because Start sizes the pools by it.
void LobbyMain::WhenWoken() {
    platform::Engine::Require().Single<LobbyMainRegistration>().current = HandleOf<LobbyMain>();
    originPos = {0, 0, 0};
    originRot = platform::Quaternion::Identity();
    currentShowPlayers = 0;
    myViewID = 0;
    otherPlayers.clear();
    limitPlayerNum = ClientData::instance().SystemSetting().visiblePlayerCount;
    const MultiplayerClient& client = MultiplayerClient::Get();
    // Offline mode passes as a connection. Otherwise running_ keeps Start from doing anything, and
    // the early return leaves the stage type as it was.
    if (!client.IsConnected() && !client.OfflineMode()) {
        running_ = false;
        ReloadRoom();
        return;
    }
    RelayManager::stageType() = RelayManager::StageType::Lobby;
}

void LobbyMain::WhenDestroyed() {
    // Clears the entry only if it is still this lobby's own; a newer instance that has registered
    // meanwhile must stay findable.
    if (auto* registration = platform::Engine::Require().Find<LobbyMainRegistration>())
        if (registration->current.Get() == this) registration->current.Reset();
}

void LobbyMain::Start() {
    // Without a connection the room is on its way back already.
    if (!running_) return;
    if (FileManager::TemplatePtr background = FileManager::LoadBackground(kBackground))
        platform::Scenes().CloneObject(*background);
    const std::string music = ConfigStringData::GetInstance().GetConfig("BGM_8_Lobby");
    MusicManager::play(platform::AudioClipPtr(FileManager::LoadBGM(music)), 0, 0);
    ClientData& data = ClientData::instance();
    if (platform::DistortionAndBloom::Current())
        platform::DistortionAndBloom::SetGraphicLevel(data.SystemSetting().graphicQuality);
    const std::vector<float>& last = data.SystemSetting().lastPosInLobby;
    // Fewer than three numbers mean no stored position, and the origin set in WhenWoken stands.
    // {1.5, 0, -2} is used when UpdateMyPlayer builds the avatar.
    if (last.size() >= 3) originPos = {last[0], last[1], last[2]};
    // Each gender gets limitPlayerNum copies of its own, since the drawn members may all share
    // one. A limit of 2 pools two female and two male copies.
    PreloadBasicAvatar(0, kFemalePreload, femaleBasicAvatar);
    PreloadBasicAvatar(1, kMalePreload, maleBasicAvatar);
    if (PoolManager* pool = PoolManager::GetInstance())
        if (FileManager::TemplatePtr board = FileManager::LoadUI(kBoardTemplate))
            pool->PreLoadObject(board.get(), limitPlayerNum, true);
    if (RelayManager* relay = RelayManager::GetInstance()) relay->RandomJoinLobby();
}

// Without a model the kept handle stays empty, and CreatePlayer then has nothing to copy for that
// gender.
void LobbyMain::PreloadBasicAvatar(int gender, const char* name, platform::Handle<SceneObject>& kept) {
    SceneObject* model = AvatarController::LoadBasicAvatar(gender, AvatarController::kLobbyMode);
    if (!model) {
        platform::Log::Warning(std::string("No bare lobby model for ") + name);
        return;
    }
    // Named before pooling, because the pool files its copies under the template's name.
    model->SetName(name);
    // Nobody's until a member is drawn on a copy: a parked copy must not walk with the player's input.
    if (auto* fighter = model->GetComponent<ActionActor>()) fighter->isControllable = false;
    kept = model->GetHandle();
    if (PoolManager* pool = PoolManager::GetInstance()) pool->PreLoadObject(model, limitPlayerNum, false);
    model->SetActive(false);
}

// ---- The own avatar

void LobbyMain::InitMyPlayer() {
    MultiplayerClient& client = MultiplayerClient::Get();
    if (platform::TextLabel* label = lobbyNameLabel.Get()) {
        const platform::net::Room* room = client.CurrentRoom();
        const std::string name = room ? room->Name() : "";
        // Skips the five letters of "Lobby", so "Lobby3" adds "3" to the caption. The length check
        // keeps substr from throwing on a shorter name.
        label->SetText(Caption::Get("LobbyName") + (name.size() > 5 ? name.substr(5) : std::string()));
    }
    // Must come before UpdateMyPlayer, which publishes the id and puts it on the avatar's view.
    myViewID = client.AllocateViewID();
    UpdateMyPlayer();
    if (MsgBoxPanel* box = RouterBox()) box->Close();
}

void LobbyMain::UpdateMyPlayer() {
    MultiplayerClient& client = MultiplayerClient::Get();
    const std::string json = ClientData::instance().GetAvatarJson();
    // Published before the remote call at the end, because the receivers redraw this member from
    // its properties and not from the call.
    client.SetLocalPlayerProperties(platform::Json{{"ViewID", myViewID}, {"MyJson", json}});
    if (SceneObject* mine = myPlayer.Get()) {
        if (auto* view = mine->GetComponent<platform::net::SyncedView>()) view->SetViewID(myViewID);
        // A redress still under way would finish over this one with the older look.
        StopTask(redress_);
        if (auto* controller = mine->GetComponent<AvatarController>())
            redress_ = RunTask(AvatarController::SetAvatar(controller->HandleOf<AvatarController>(), json,
                                                                  AvatarController::kLobbyMode));
    } else if (SceneObject* avatar = AvatarController::CreateAvatar(json, nullptr, AvatarController::kLobbyMode)) {
        myPlayer = avatar->GetHandle();
        if (auto* view = avatar->GetComponent<platform::net::SyncedView>()) view->SetViewID(myViewID);
        if (auto* network = avatar->GetComponent<LobbyPlayerNetwork>()) network->Init();
        // In this method only the first build places the avatar; a redress or a move to another
        // room leaves it where it stands.
        avatar->GetTransform().SetLocalPosition(originPos);
        avatar->GetTransform().SetLocalRotation(originRot);
        auto* fighter = avatar->GetComponent<ActionActor>();
        if (platform::CameraRig* rig = TPCameraController.Get()) {
            rig->SetEnabled(true);
            rig->target = avatar->GetHandle();
        }
        if (fighter)
            if (SceneObject* aim = fighter->WeightedTargetObject.Get())
                if (auto* weighted = aim->GetComponent<WeightedTarget>()) weighted->UpdatePosNow();
        if (FollowTargetFixed* anchor = followTargetFixed.Get()) {
            anchor->Target = avatar->GetHandle();
            if (fighter) fighter->CameraPosition = anchor->HandleOf<FollowTargetFixed>();
        }
    }
    // Sent through the lobby's own view, which exists in each client's lobby scene. The avatar's
    // view may have no counterpart yet where this member is not drawn.
    if (auto* view = Object().GetComponent<platform::net::SyncedView>())
        view->RPC("Lobby_UpdatePlayer", platform::net::RemoteCallTarget::Others);
}

// ---- The other members

bool LobbyMain::Drawable(const NetPlayer& player, int& viewID, std::string& avatarJson) const {
    // The checks go from presence to content. Both output values may be written even when the
    // answer is false, so the caller uses them only on true.
    const platform::Json& props = player.CustomProperties();
    const bool hasView = props.contains("ViewID");
    const bool hasLook = props.contains("MyJson");
    // Still joining: drawn once its call arrives.
    if (!hasView || !hasLook) return false;
    const std::string who = "Lobby member " + std::to_string(player.ActorNumber());
    if (!player.TryGetProperty("ViewID", viewID) || !player.TryGetProperty("MyJson", avatarJson)) {
        platform::Log::Warning(who + " is not drawn: \"ViewID\" or \"MyJson\" is of the wrong kind");
        return false;
    }
    // A missing UID is accepted and only means that the member cannot match a friend.
    if (props.contains("UID") && !props.at("UID").is_string()) {
        platform::Log::Warning(who + " is not drawn: \"UID\" is no text");
        return false;
    }
    // The id must lie in the block of the member's actor number. With blocks of 1000, say, actor 2
    // would own 2001 to 2999: 2000 leaves no remainder and 3001 divides to actor 3.
    if (viewID <= 0 || viewID / platform::net::kViewIdsPerActor != player.ActorNumber() ||
        viewID % platform::net::kViewIdsPerActor == 0) {
        platform::Log::Warning(who + " is not drawn: the view id " + std::to_string(viewID) + " is not its own");
        return false;
    }
    // Parsed only as a test; the text itself is passed on. "[1, 2]" parses but is refused because
    // it is no object.
    auto look = platform::ParseJson(avatarJson);
    if (!look || !look->is_object()) {
        platform::Log::Warning(who + " is not drawn: \"MyJson\" is no avatar map");
        return false;
    }
    return true;
}

// Fills free places and removes nobody, so it can run after each change. With a limit of 1 and
// members 1 and 2, of whom 2 is a friend, the first pass draws 2 and the second returns at the
// limit.
void LobbyMain::InitOtherPlayers() {
    const platform::net::Room* room = MultiplayerClient::Get().CurrentRoom();
    if (!room) return;
    const auto& friends = ClientData::instance().myFriend;
    auto isFriend = [&](const NetPlayer& player) {
        std::string uid;
        // While the friend list has no value, nobody counts as a friend, and the second pass draws
        // members in the room's order.
        if (!friends || !player.TryGetProperty("UID", uid)) return false;
        return std::any_of(friends->begin(), friends->end(), [&](const auto& f) { return f.UID == uid; });
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& player : room->Players()) {
            if (currentShowPlayers >= limitPlayerNum) return;
            if (player->IsLocal() || otherPlayers.count(player->ActorNumber())) continue;
            if (pass == 0 && !isFriend(*player)) continue;
            int viewID = 0;
            std::string json;
            if (!Drawable(*player, viewID, json)) continue;
            // Recorded at once, so the second pass and later refills skip it.
            otherPlayers[player->ActorNumber()] = {};
            ++currentShowPlayers;
            // The build runs up to its first wait inside RunTask. Its handle is kept so that
            // RecycleBasicAvatar can stop it if the member goes before it is dressed.
            builds_[player->ActorNumber()] = RunTask(CreatePlayer(player->ActorNumber(), std::move(json), viewID));
        }
    }
}

// The texts and numbers are taken by value because the coroutine goes on after the caller's
// variables are gone.
platform::Task LobbyMain::CreatePlayer(int playerActorID, std::string playerJSON, int playerViewID) {
    // An exact text search, not a parse: "CB_Gender":"0" picks the female model, while blanks
    // around the colon or the value "00" fall to the male one.
    const bool female = playerJSON.find("\"CB_Gender\":\"0\"") != std::string::npos;
    SceneObject* basic = (female ? femaleBasicAvatar : maleBasicAvatar).Get();
    PoolManager* pool = PoolManager::GetInstance();
    PoolingObject* copy = pool && basic ? pool->GetObject(basic) : nullptr;
    if (!copy) co_return;
    platform::Handle<SceneObject> made = copy->Object().GetHandle();
    otherPlayers[playerActorID] = made;
    // During a wait the member may be deleted or recorded again with another copy. Testing the key
    // alone would accept a newer build's copy, so the handles are compared as well.
    auto stillRecorded = [this, playerActorID, made] {
        auto it = otherPlayers.find(playerActorID);
        return made && it != otherPlayers.end() && it->second.Get() == made.Get();
    };
    if (stillRecorded()) {
        if (auto* view = made->GetComponent<platform::net::SyncedView>()) view->SetViewID(playerViewID);
        if (auto* network = made->GetComponent<LobbyPlayerNetwork>()) network->Init();
    }
    co_await platform::NextFrame{};
    AvatarController* controller = made ? made->GetComponent<AvatarController>() : nullptr;
    if (controller) {
        platform::Task dress =
            AvatarController::SetAvatar(controller->HandleOf<AvatarController>(), playerJSON, AvatarController::kLobbyMode);
        co_await std::move(dress);
    }
    // Asked again after the dressing, or a board could be hung on a copy that is already back in
    // the pool.
    const bool recorded = stillRecorded();
    if (recorded) {
        if (auto* fighter = made->GetComponent<ActionActor>()) {
            fighter->WeightedTargetObject = {};
            fighter->CreatePlayerBoard();
        }
    }
    co_await platform::NextFrame{};
}

// Parks the copy but leaves its entry in otherPlayers for the caller to erase, which is why
// DeleteAllPlayer can call it while walking the map.
void LobbyMain::RecycleBasicAvatar(int key) {
    // A build still dressing the copy would dress it again after it was taken for somebody else.
    if (auto build = builds_.find(key); build != builds_.end()) {
        StopTask(build->second);
        builds_.erase(build);
    }
    auto it = otherPlayers.find(key);
    if (it == otherPlayers.end()) return;
    SceneObject* copy = it->second.Get();
    if (!copy) return;
    // The board goes back to its own pool; the copy must not keep it, or its next wearer shares it.
    if (auto* fighter = copy->GetComponent<ActionActor>()) {
        if (PlayerBoard* board = fighter->playerBoard.Get()) board->Recycle();
        fighter->playerBoard = {};
    }
    // IsDead lets the pool hand the copy out again, so the former member's view id and take state
    // must go with it.
    if (auto* marker = copy->GetComponent<PoolingObject>()) marker->IsDead = true;
    if (auto* view = copy->GetComponent<platform::net::SyncedView>()) view->SetViewID(0);
    if (auto* network = copy->GetComponent<LobbyPlayerNetwork>()) network->firstTake = true;
    copy->GetTransform().SetLocalPosition({kParked, kParked, kParked});
}

// The key check keeps the count right: deleting a member twice, or one who was not drawn, changes
// nothing.
void LobbyMain::DeleteVisiblePlayer(int key) {
    if (!otherPlayers.count(key)) return;
    RecycleBasicAvatar(key);
    otherPlayers.erase(key);
    --currentShowPlayers;
}

void LobbyMain::DeleteAllPlayer() {
    for (const auto& [key, copy] : otherPlayers)
        RecycleBasicAvatar(key);
    otherPlayers.clear();
    currentShowPlayers = 0;
}

void LobbyMain::RefillLater() {
    RunTask(Refill());
}

// Calls in quick succession each start a refill; the later ones skip members already recorded and
// fill only what is left.
platform::Task LobbyMain::Refill() {
    co_await platform::DelaySeconds{0.1};
    InitOtherPlayers();
}

void LobbyMain::Lobby_UpdatePlayer(const platform::net::RemoteCall& call) {
    // The member is known by the call's sender, not by an argument, so a call can redraw only its
    // own sender. Deleting first is needed because a refill skips recorded members.
    if (!call.Read() || !call.Sender()) return;
    DeleteVisiblePlayer(call.Sender()->ActorNumber());
    RefillLater();
}

void LobbyMain::PlayerDeparted(const NetPlayer& player) {
    DeleteVisiblePlayer(player.ActorNumber());
    RefillLater();
}

void LobbyMain::RoomLeft() {
    DeleteAllPlayer();
}

// Only logged, since the newcomer may not have published its properties yet; its own remote call
// brings the drawing.
void LobbyMain::PlayerArrived(const NetPlayer& player) {
    platform::Log::Info("[LobbyMain] member " + std::to_string(player.ActorNumber()) + " joined");
}

void LobbyMain::RoomHostChanged(const NetPlayer& newMaster) {
    platform::Log::Info("[LobbyMain] master client " + std::to_string(newMaster.ActorNumber()));
}

void LobbyMain::OnDisconnected(platform::net::DisconnectCause) {
    ReloadRoom();
}

void LobbyMain::ConnectFailed(int) {
    ReloadRoom();
}

// With four drawn, a limit of 2 removes all four and lets the refill choose two again, friends
// first. A limit of 4 or more removes nobody.
void LobbyMain::OnVisiblePlayerCountChanged(int visiblePlayerCount) {
    limitPlayerNum = visiblePlayerCount;
    if (limitPlayerNum < currentShowPlayers) {
        // The keys are copied first because DeleteVisiblePlayer erases from the map that is being
        // walked.
        std::vector<int> drawn;
        for (const auto& [key, copy] : otherPlayers)
            drawn.push_back(key);
        for (int key : drawn)
            DeleteVisiblePlayer(key);
    }
    RefillLater();
}

void LobbyMain::BackToMyRoom() {
    MultiplayerClient::Get().Disconnect();
}

// ---- The room list

void LobbyMain::OpenLobbyPanel() {
    // The answer may come after the lobby is gone, so the callback holds a handle and not this.
    // The panel opens at once and is filled later.
    platform::Handle<LobbyMain> self = HandleOf<LobbyMain>();
    ServerAPI::GetRoomStatus([self](std::shared_ptr<ServerResponseObject> response) {
        if (LobbyMain* lobby = self.Get()) lobby->UpdateLobbyPanel(std::move(response));
    });
    if (LobbyView* view = lobbyView.Get()) view->Open();
}

void LobbyMain::UpdateLobbyPanel(std::shared_ptr<ServerResponseObject> response) {
    if (!response || response->IsFailed || response->IsDisconnect || response->Result.empty()) return;
    platform::Log::Warning(response->Result);
    ServerAPI::Judged<APIData::GetRoomStatusResponse> judged =
        ServerAPI::Judge<APIData::GetRoomStatusResponse>(*response);
    // The verdict is tested first, so the record is read only after a success. An absent or empty
    // count list leaves the view as it was.
    if (judged.verdict != ServerAPI::Verdict::Success || !judged.record->roomStatus ||
        judged.record->roomStatus->empty())
        return;
    if (LobbyView* view = lobbyView.Get()) view->Refresh(*judged.record->roomStatus);
}
