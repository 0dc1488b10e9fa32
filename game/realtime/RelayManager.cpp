/*
 * Drives the connection as a chain of service callbacks: Init connects, ConnectedToService joins
 * the default lobby, and LobbyJoined publishes the player's properties and finishes a pending room
 * change. A move between social rooms takes two passes through GoLobby, because the client leaves
 * its old room first; currentLobbyName and joiningLobbyName carry the intent across that gap.
 * RoomJoined and LobbyJoined act according to the class-wide stage type, so GoLobby sets it before
 * it leaves or joins. Connection waits and failures appear in the manager's own message box, where
 * noticeScene_ marks a notice that closes by itself.
 */
#include "game/realtime/RelayManager.h"

#include <charconv>

#include "game/arena/ArenaMain.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetRoot.h"

namespace {

using platform::net::LobbyType;
using platform::net::MultiplayerClient;
using platform::net::RoomOptions;
using platform::net::LobbyRef;
using StageType = RelayManager::StageType;

// Held once per engine rather than in globals, so two clients run in one process each keep their
// own manager and stage.
struct RelayShared {
    platform::Handle<RelayManager> ins;
    StageType stageType = StageType::None;
    std::string stageArea;
    int stageID = 0;
};

RelayShared& Shared() {
    return platform::Engine::Require().Single<RelayShared>();
}

MultiplayerClient& Client() {
    return MultiplayerClient::Get();
}

int Config(std::string_view key) {
    return ConfigIntData::GetInstance().GetConfig(key);
}

LobbyRef DefaultLobby() {
    return {RelayManager::kDefaultLobby, LobbyType::Default};
}

// A room count or byte the service is given; a missing setting (-1) makes no limit.
int ByteLimit(int value) {
    // 300 becomes 255 and -1 becomes 0.
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Without a hub the task is dropped and never runs.
void StartOnHub(platform::Task task) {
    if (CoroutineHub* hub = CoroutineHub::GetInstance()) hub->RunTask(std::move(task));
}

}  // namespace

// --- Registration

RelayManager* RelayManager::GetInstance() {
    return Shared().ins.Get();
}

// Calling it again returns the registered manager, so a second message box is not made.
RelayManager* RelayManager::EnsureInstance() {
    if (RelayManager* existing = GetInstance()) return existing;
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* root = platform::WidgetRoot::Create("RelayManager");
    scenes.KeepAcrossScenes(root);
    auto* manager = root->AddComponent<RelayManager>();
    if (auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox)) {
        platform::SceneObject* box = scenes.CloneObjectAsChild(*root, *boxTemplate);
        // The template must carry a MsgBoxPanel, as the component is used without a null check.
        // When the template itself is missing, the handle stays empty and the box methods below do
        // nothing.
        manager->msgBoxPanel = box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    } else {
        platform::Log::Error("The message box template is not registered");
    }
    return manager;
}

// Returned by reference: callers assign through it, as in stageType() = StageType::Lobby.
RelayManager::StageType& RelayManager::stageType() {
    return Shared().stageType;
}
std::string& RelayManager::stageArea() {
    return Shared().stageArea;
}
int& RelayManager::stageID() {
    return Shared().stageID;
}

void RelayManager::DeclareOperations(platform::OperationTable& ops) {
    // The name must match the text ConnectFailed gives to CallLater, which finds the operation by
    // it.
    ops.Add("ReconnectToRelay", &RelayManager::ReconnectToRelay);
}

void RelayManager::WhenWoken() {
    RelayShared& shared = Shared();
    // The first live manager keeps the registration; a later one takes over only once the handle
    // has gone empty.
    if (!shared.ins) shared.ins = HandleOf<RelayManager>();
}

void RelayManager::Start() {
    Client().SetAutomaticallySyncScene(true);
    RetryTime = 0;
}

// --- Boxes

void RelayManager::ShowNotice(const std::string& captionKey) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (!box) return;
    box->Show("", Caption::Get(captionKey));
    const platform::Scene* active = platform::Scenes().GetActiveScene();
    // With no active scene the id is 0, which Update reads as no notice, so the box then stays
    // until something closes it.
    noticeScene_ = active ? active->Id() : 0;
}

// A waiting notice goes with the scene it waited over, so that it never covers the scene the wait led to.
void RelayManager::Update() {
    if (noticeScene_ == 0) return;
    const platform::Scene* active = platform::Scenes().GetActiveScene();
    // Having no active scene counts as having left the notice's scene, so the box closes then too.
    if (active && active->Id() == noticeScene_) return;
    noticeScene_ = 0;
    CloseBox();
}

void RelayManager::ShowFailure(const std::string& captionKey, CallbackDelegate callback) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (!box) return;
    // Cleared so that Update does not close a failure on a scene change, as it would if a notice
    // had been showing before it.
    noticeScene_ = 0;
    box->Show("", Caption::Get(captionKey), nullptr, nullptr,
              [callback = std::move(callback)](platform::SceneObject&) {
                  if (callback) callback();
              });
}

void RelayManager::CloseBox() {
    noticeScene_ = 0;
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Close();
}

// Whichever of the two scenes is present shows the text; the way back is started on the hub in
// either case.
void RelayManager::ReturnToRoomScene() {
    const std::string text = Caption::Get("ArenaDisconnect");
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Show("", text);
    if (ArenaMain* arena = ArenaMain::Instance())
        if (MsgBoxPanel* box = arena->msgBoxPanel.Get()) box->Show("", text);
    StartOnHub(MiscUtilities::GoLobbyScene());
}

// --- Connection

void RelayManager::Init() {
    // Both are reset before connecting, so that the coming LobbyJoined sees no pending social room
    // and only closes the lobby's box.
    stageType() = StageType::None;
    currentLobbyName.clear();
    ClientData& data = ClientData::instance();
    const std::string appId = data.clientInfo ? data.clientInfo->RelayRealtimeAppID : std::string();
    if (appId.empty()) {
        ShowFailure("FailedConnectRelay", nullptr);
        return;
    }
    MultiplayerClient& client = Client();
    client.SetNickName(data.userdata ? data.userdata->name : std::string());
    client.Settings().appId = appId;
    // A non-empty appId can only have come from clientInfo, so it is used without a check from
    // here on.
    client.Settings().region = data.clientInfo->RelayRealtimeRegion;
    // Where the client information names the service's address, the client goes there.
    if (int32_t port = 0; !data.clientInfo->ca_server_address.empty() &&
                      platform::ParseInt32(data.clientInfo->ca_server_port, port) && port >= 1 && port <= 65535)
        client.Settings().server = data.clientInfo->ca_server_address + ":" + std::to_string(port);
    // Only a client that has not connected yet is connected here; the settings above must be in
    // place by then. In another state it just leaves its room, if any, and the lobby's waiting box
    // is closed.
    if (client.State() == platform::net::ClientState::PeerCreated) {
        client.SetAuthValues(data.UID, data.serviceToken);
        client.ConnectToService(kGameVersion);
        return;
    }
    if (client.InRoom()) client.LeaveRoom();
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Close();
}

void RelayManager::ConnectedToService() {
    platform::Log::Info("[RelayManager] ConnectedToService");
    // Offline there is no lobby to join, so the chain ends here.
    if (Client().OfflineMode()) return;
    Client().JoinLobby(DefaultLobby());
}

void RelayManager::LobbyJoined() {
    platform::Log::Info("[RelayManager] LobbyJoined");
    SetPlayerInfo();
    // Second half of a room change: after leaving "Lobby1" for "Lobby3" the two names differ, so
    // GoLobby runs again, now outside a room, and joins. Once RoomJoined has stored "Lobby3" as
    // current they match, and a later return to the lobby does not trigger another join.
    if (stageType() == StageType::Lobby && !currentLobbyName.empty() && !joiningLobbyName.empty() &&
        currentLobbyName != joiningLobbyName) {
        GoLobby(joiningLobbyName, false);
        return;
    }
    if (stageType() == StageType::None)
        if (LobbyMode* lobby = LobbyMode::instance())
            if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Close();
}

// Returns false only when the player is already in that room and isForce is not set. True means
// the request was taken up, even if the join could not be started and the player is sent back to
// the room scene.
bool RelayManager::GoLobby(const std::string& lobbyName, bool isForce) {
    if (!isForce && !currentLobbyName.empty() && currentLobbyName == lobbyName) return false;
    stageType() = StageType::Lobby;
    SetPlayerInfo();
    joiningLobbyName = lobbyName;
    MultiplayerClient& client = Client();
    if (client.InRoom()) {
        // The join cannot follow at once. The target is already in joiningLobbyName, and
        // LobbyJoined picks it up when the client is back in the default lobby.
        client.LeaveRoom();
        return true;
    }
    RoomOptions options;
    options.maxPlayers = ByteLimit(Config("lobbyMaxPlayer"));
    options.cleanupCacheOnLeave = false;
    const LobbyRef lobby = DefaultLobby();
    if (client.JoinRoomCreatingIfMissing(lobbyName, options, &lobby)) return true;
    ReturnToRoomScene();
    return true;
}

void RelayManager::RoomJoined() {
    platform::Log::Info("[RelayManager] RoomJoined");
    // Battle rooms stop here, so currentLobbyName keeps naming a social room and no lobby avatars
    // are built.
    if (stageType() != StageType::Lobby) return;
    if (const auto* room = Client().CurrentRoom()) currentLobbyName = room->Name();
    if (LobbyMain* lobbyMain = LobbyMain::Instance()) {
        lobbyMain->InitMyPlayer();
        lobbyMain->InitOtherPlayers();
    }
}

// Only logs: a pending room change continues in LobbyJoined, not here.
void RelayManager::RoomLeft() {
    platform::Log::Info("[RelayManager] RoomLeft");
}

void RelayManager::RandomJoinLobby() {
    platform::Log::Info("[RelayManager] RandomJoinLobby");
    const auto& rooms = Client().RoomList();
    std::vector<std::string> taken;
    for (const auto& room : rooms) {
        // Keeps some places free: with 20 places and a threshold of 5, a room is chosen while it
        // holds fewer than 15 players. The first match in list order wins.
        if (room.playerCount < room.maxPlayers - Config("lobbyJoinThreshold")) {
            GoLobby(room.name, false);
            return;
        }
        taken.push_back(room.name);
    }
    const int roomMaxCount = std::min(Config("lobbyRoomMaxCount"), ServerAPI::kMaxLobbyRoomCount);
    // With fewer rooms than names, at least one of "Lobby1" to "LobbyN" is free, and the lowest is
    // taken: if "Lobby1" and "Lobby3" are too full, "Lobby2" is opened.
    if (static_cast<int>(rooms.size()) < roomMaxCount) {
        for (int n = 1; n <= roomMaxCount; ++n) {
            const std::string name = kDefaultLobby + std::to_string(n);
            if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
                GoLobby(name, false);
                return;
            }
        }
        return;
    }
    ShowFailure("RandomJoinLobbyFailed", [] { StartOnHub(MiscUtilities::GoLobbyScene()); });
}

std::vector<platform::net::RoomInfo> RelayManager::ListedSocialRooms(
    const std::vector<platform::net::RoomInfo>& rooms, int roomMaxCount) {
    // The rooms the report would place, each marked 1: none means there is nothing to report.
    std::vector<platform::net::RoomInfo> marked = rooms;
    // Counts of 1 make an empty but listed room show up as a hit; with its real count of 0 it
    // would look the same as an absent one. The marked copy is used only for this test, and the
    // caller gets the real counts.
    for (auto& room : marked)
        room.playerCount = 1;
    const auto hits = ServerAPI::RoomCounts(marked, roomMaxCount);
    if (std::none_of(hits.begin(), hits.end(), [](int n) { return n != 0; })) return {};
    return rooms;
}

void RelayManager::RoomListChanged(const std::vector<platform::net::RoomInfo>& rooms) {
    platform::Log::Info("[RelayManager] RoomListChanged");
    if (ReceivedRoomList) {
        // Moved out and cleared before the call, so it runs once and may itself set a new
        // receiver. A list that answers a receiver is not reported to the server.
        CallbackDelegate receiver = std::move(ReceivedRoomList);
        ReceivedRoomList = nullptr;
        receiver();
        return;
    }
    const int roomMaxCount = Config("lobbyRoomMaxCount");
    // Outside this range, including -1 for a missing setting, nothing is sent.
    if (roomMaxCount < 1 || roomMaxCount > ServerAPI::kMaxLobbyRoomCount) {
        platform::Log::Warning("[RelayManager] \"lobbyRoomMaxCount\" is " + std::to_string(roomMaxCount) +
                               ": the social room counts are not reported");
        return;
    }
    auto listed = ListedSocialRooms(rooms, roomMaxCount);
    if (!listed.empty()) ServerAPI::SetRoomStatus(listed);
}

void RelayManager::OnDisconnected(platform::net::DisconnectCause) {
    platform::Log::Info("[RelayManager] OnDisconnected");
    // Single play needs no connection, so losing it brings neither a notice nor a reconnect.
    if (isSinglePlay) return;
    if (LobbyMode::instance()) ShowNotice("Loading");
    Client().ReconnectToMaster();
}

void RelayManager::ConnectFailed(int code) {
    platform::Log::Info("[RelayManager] ConnectFailed: " + std::to_string(code) + " " +
                        Client().ServerAddress());
    RetryTime += 1;
    // Failures 1 to 3 each schedule another try two seconds later; the fourth shows the failure
    // box and stops.
    if (RetryTime <= 3) {
        ShowNotice("ReconnectToRelay");
        CallLater("ReconnectToRelay", 2.0f);
        return;
    }
    ShowFailure("FailedConnectRelay", nullptr);
}

void RelayManager::ReconnectToRelay() {
    if (!Client().ConnectToService(kGameVersion)) ShowFailure("FailedConnectRelay", nullptr);
}

void RelayManager::CheckUserStatus(const std::vector<std::string>& uids, CallbackDelegate _callback) {
    if (!Client().InRoom()) {
        // Stored before the question is asked, so the answer finds it. A callback still waiting
        // from an earlier call is replaced.
        ReceivedFriendList = std::move(_callback);
        Client().FindFriends(uids);
        return;
    }
    // Inside a room no question is sent; the callback runs at once with whatever status is already
    // known.
    if (_callback) _callback();
}

void RelayManager::FriendListChanged(const std::vector<platform::net::FriendInfo>&) {
    platform::Log::Info("[RelayManager] FriendListChanged");
    if (ReceivedFriendList) ReceivedFriendList();
}
