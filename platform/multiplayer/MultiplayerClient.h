#pragma once
// The client of the realtime multiplayer service, one per engine. It is serviced once per frame
// from the engine's Poll phase and reports everything through MultiplayerCallbacks and event
// receivers from there, on the engine's thread. Requests answer whether the client accepted them;
// their outcomes arrive as callbacks.
//
//   auto& client = MultiplayerClient::Get();
//   client.Settings().appId = info.RelayRealtimeAppID;
//   client.SetAuthValues(uid, token);      // the credential the game server issued for the uid
//   client.ConnectToService("0.1");     // → OnConnected, ConnectedToService
//   client.JoinLobby({"Lobby", LobbyType::Default});
//   client.JoinRoomCreatingIfMissing("Lobby1", options, LobbyRef{"Lobby", LobbyType::Default});
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/HeldBackLines.h"
#include "platform/core/Json.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerCallbacks.h"
#include "platform/multiplayer/NetPlayer.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/Transport.h"

namespace platform::net {

enum class ClientState {
    PeerCreated,  // idle: made and never connected
    Connecting,
    ConnectedToMaster,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Leaving,
    Disconnected,
};
const char* ClientStateName(ClientState state);

enum class EventTarget { Others = 0, All = 1, RoomHost = 2 };

struct EventData {
    int code = 0;
    const Json* content = nullptr;
    int sender = 0;  // actor number
};

class MultiplayerClient {
public:
    struct AppSettings {
        std::string appId;
        // The chat service's application id, kept here for the chat object that connects with it.
        std::string chatAppId;
        int region = 0;
        // host:port of the service for the ENet transport, or a LocalNetwork address.
        std::string server = "127.0.0.1:5055";
    };

    // This engine's client, made on first use.
    static MultiplayerClient& Get();
    static MultiplayerClient& Of(Engine& engine);

    explicit MultiplayerClient(Engine& engine);
    ~MultiplayerClient();
    MultiplayerClient(const MultiplayerClient&) = delete;
    MultiplayerClient& operator=(const MultiplayerClient&) = delete;

    // --- Connection
    AppSettings& Settings() { return settings_; }
    // How connections are made; ENet unless a test sets the in-process or the simulating network.
    void SetTransportFactory(ClientTransportFactory factory) { factory_ = std::move(factory); }
    const std::string& NickName() const { return local_->nick_; }
    void SetNickName(const std::string& name);
    // The user id the service knows this player by (friend searches find it), with the credential the
    // game server issued for it; the service refuses an id without one.
    void SetAuthValues(const std::string& userId, const std::string& authToken) {
        local_->user_ = userId;
        authToken_ = authToken;
    }
    bool ConnectToService(const std::string& gameVersion);
    // Connects again with the stored settings and version; false before any ConnectToService.
    bool ReconnectToMaster();
    // Ends the connection (reported as OnDisconnected, never RoomLeft); in offline mode it ends
    // offline mode and leaves the client idle.
    void Disconnect();
    ClientState State() const { return state_; }
    bool IsConnected() const;
    bool IsConnectedAndReady() const;
    bool InLobby() const { return state_ == ClientState::JoinedLobby; }
    bool InRoom() const { return state_ == ClientState::Joined && room_ != nullptr; }
    bool OfflineMode() const { return offline_; }
    // On: reports ConnectedToService; refused while connected online.
    bool SetOfflineMode(bool on);
    const std::string& ServerAddress() const { return settings_.server; }

    // --- Lobbies
    // Joining the lobby the client is already in or entering is accepted and does nothing.
    bool JoinLobby(const LobbyRef& lobby = {});
    bool LeaveLobby();
    const LobbyRef& CurrentLobby() const { return lobby_; }
    // The last room list received: pushed by a default-kind lobby, or asked for.
    const std::vector<RoomInfo>& RoomList() const { return roomList_; }
    bool GetCustomRoomList(const LobbyRef& lobby, const std::string& filter);
    bool FindFriends(const std::vector<std::string>& userIds);
    const std::vector<FriendInfo>& FriendList() const { return friends_; }

    // --- Rooms. Without a lobby, the one the client is in, else the unnamed default lobby.
    bool CreateRoom(const std::string& name, const RoomOptions& options, const LobbyRef* lobby = nullptr);
    bool JoinRoom(const std::string& name);
    bool JoinRoomCreatingIfMissing(const std::string& name, const RoomOptions& options,
                          const LobbyRef* lobby = nullptr);
    bool JoinAnyOpenRoom(const LobbyRef* lobby, const std::string& filter, int expectedMaxPlayers = 0);
    bool LeaveRoom();
    const Room* CurrentRoom() const { return room_.get(); }
    const NetPlayer& LocalPlayer() const { return *local_; }
    std::shared_ptr<const NetPlayer> LocalPlayerPtr() const { return local_; }
    bool IsRoomHost() const;
    std::shared_ptr<const NetPlayer> RoomHost() const;
    // Given keys added or replaced (null removes), the others kept.
    bool SetRoomProperties(const Json& changes);
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);
    // Master client only: ends another member's connection (it hears OnDisconnected with
    // ClosedByRoomHost; the others see it leave). False when this client may not ask it.
    bool CloseConnection(const NetPlayer& player);
    // Kept for later rooms; passed to the current room's members.
    bool SetLocalPlayerProperties(const Json& changes);

    // --- Level sync
    void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
    bool AutomaticallySyncScene() const { return autoSyncScene_; }
    // The master client's load is loaded by every member and by later joiners. Calls, events and
    // streams wait while a level loads.
    void LoadLevel(const std::string& sceneName);
    bool IsMessageQueueRunning() const { return levelLoad_ == nullptr; }

    // --- Views, calls, events
    int AllocateViewID();
    // Master client only: a scene view id, unique in the room across master switches.
    int AllocateSceneViewID();
    SyncedView* FindView(int viewId) const;
    // Stream packets per second.
    void SetSerializationRate(int perSecond) { serializationRate_ = perSecond > 0 ? perSecond : 1; }
    int SerializationRate() const { return serializationRate_; }
    bool SendRoomEvent(int code, const Json& content, EventTarget target, bool reliable = true);
    // Events reach only explicitly registered receivers.
    int AddEventReceiver(std::function<void(const EventData&)> receiver);
    void RemoveEventReceiver(int id);

    void AddCallbackTarget(MultiplayerCallbacks* target);
    void RemoveCallbackTarget(MultiplayerCallbacks* target);

    // One service step: read what arrived, report it, stream the owned views, send.
    void Service();

private:
    friend class SyncedView;
    friend class RemoteCall;
    friend class SyncStream;
    void RegisterView(SyncedView& view);
    void UnregisterView(SyncedView& view);
    bool SendRpc(SyncedView& view, const std::string& method, RemoteCallTarget target, const Json& args);

    bool CanRequestRoom(const char* request) const;
    bool RequestRoom(const char* op, const std::string& name, const RoomOptions* options,
                     const LobbyRef* lobby);
    void Send(const Json& message, Delivery delivery = Delivery::Reliable);
    void Post(Json message) { inbox_.push_back(std::move(message)); }
    void Dispatch(const Json& m);
    void OnJoined(const Json& m);
    void OnGone(const Json& m);
    void OnFailed(const Json& m);
    void DispatchRpc(int from, int viewId, const std::string& method, const Json& args);
    enum class Drop { NoView, NotAllowed, NoHandler, NotOwner, BadArguments, BadStream, Refused };
    // A dropped call or stream: a line a second for each sender, reason and call, with the count held back.
    // The line is made only when it is written.
    template <typename MakeLine>
    void LogDrop(Drop reason, int from, std::string_view method, LogLevel level, MakeLine&& makeLine);
    // A received call or stream that its reader or handler refuses, limited in the same way.
    void LogReceived(Drop reason, int from, std::string_view method, LogLevel level, std::string line);
    void ReadStreams(int from, const Json& views);
    void WriteStreams();
    void StartLevelLoad(const std::string& name);
    void ResetRoom();
    void Lost(int code);
    Json OfflineJoinReply(const std::string& name, const RoomOptions& options) const;
    std::shared_ptr<NetPlayer> MakePlayer(const Json& j) const;
    template <typename F>
    void Notify(F&& f);

    Engine& engine_;
    int hookId_ = 0;
    ClientTransportFactory factory_;
    std::unique_ptr<ClientTransport> transport_;
    bool transportUp_ = false;
    AppSettings settings_;
    std::string gameVersion_;
    std::string authToken_;
    ClientState state_ = ClientState::PeerCreated;
    ClientState stateBeforeRequest_ = ClientState::ConnectedToMaster;
    bool offline_ = false;
    LobbyRef lobby_;
    std::vector<RoomInfo> roomList_;
    std::vector<FriendInfo> friends_;
    std::unique_ptr<Room> room_;
    std::shared_ptr<NetPlayer> local_;
    std::deque<Json> inbox_;
    // Changes made while a join is on its way, sent once the room is there.
    Json pendingProps_ = Json::object();
    SceneLoadOperationPtr levelLoad_;
    bool autoSyncScene_ = false;
    std::map<int, SyncedView*> views_;
    int nextViewSerial_ = 1;
    int serializationRate_ = 10;
    double nextSerialize_ = 0;
    std::vector<MultiplayerCallbacks*> targets_;
    int notifyDepth_ = 0;
    bool targetsRemoved_ = false;
    std::vector<std::pair<int, std::function<void(const EventData&)>>> receivers_;
    int nextReceiverId_ = 1;
    std::vector<uint8_t> sendBuffer_;
    Json streamBatch_[2];
    // Orders keys by reason, sender and call name, so that a name is looked up without a copy.
    struct DropKeyLess {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::tuple(std::get<0>(a), std::get<1>(a), std::string_view(std::get<2>(a))) <
                   std::tuple(std::get<0>(b), std::get<1>(b), std::string_view(std::get<2>(b)));
        }
    };
    std::map<std::tuple<Drop, int, std::string>, HeldBackLines, DropKeyLess> dropLines_;
};

}  // namespace platform::net
