/*
 * Runs a room-based multiplayer session as a state machine driven once a frame. Service queues
 * decoded transport messages in an inbox, dispatches them while no level load is pending, then
 * writes the state of owned views and flushes. Requests check the state, move it on and send a
 * message; the reply comes back through Dispatch, which settles the state and notifies the
 * registered callbacks. Offline, requests queue a reply of the same shape instead, so the same
 * handlers run without a connection.
 */
#include "platform/multiplayer/MultiplayerClient.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/EnetTransport.h"

namespace platform::net {

namespace {
constexpr int kMaxEventCode = 199;

// A null value deletes its key. Merging {"a": null, "c": 3} into {"a": 1, "b": 2} leaves {"b": 2,
// "c": 3}.
void Merge(Json& into, const Json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().is_null())
            into.erase(it.key());
        else
            into[it.key()] = it.value();
    }
}

// A missing key or a value of another type gives the fallback instead of an exception, so a
// malformed message cannot break the dispatch. The number 2.5 counts as another type here.
int AsInt(const Json& j, const char* key, int fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

bool AsBool(const Json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string AsText(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The result refers into j or to a shared empty object, so it must not be used after the message
// is gone.
const Json& AsObject(const Json& j, const char* key) {
    static const Json empty = Json::object();
    auto it = j.find(key);
    return it != j.end() && it->is_object() ? *it : empty;
}
}  // namespace

MultiplayerCallbacks::~MultiplayerCallbacks() {
    // Without this the client's target list would keep a pointer to a destroyed object.
    if (registeredWith_) registeredWith_->RemoveCallbackTarget(this);
}

const char* ClientStateName(ClientState s) {
    switch (s) {
        case ClientState::PeerCreated:
            return "PeerCreated";
        case ClientState::Connecting:
            return "Connecting";
        case ClientState::ConnectedToMaster:
            return "ConnectedToMaster";
        case ClientState::JoiningLobby:
            return "JoiningLobby";
        case ClientState::JoinedLobby:
            return "JoinedLobby";
        case ClientState::Joining:
            return "Joining";
        case ClientState::Joined:
            return "Joined";
        case ClientState::Leaving:
            return "Leaving";
        case ClientState::Disconnected:
            return "Disconnected";
    }
    return "?";
}

MultiplayerClient& MultiplayerClient::Get() {
    return Of(Engine::Require());
}

MultiplayerClient& MultiplayerClient::Of(Engine& engine) {
    // Created on first use and then owned by the engine, so each engine has its own client.
    if (auto* existing = engine.Find<MultiplayerClient>()) return *existing;
    return engine.Set(std::make_unique<MultiplayerClient>(engine));
}

MultiplayerClient::MultiplayerClient(Engine& engine)
    : engine_(engine), factory_(EnetClientFactory()), local_(std::make_shared<NetPlayer>()) {
    local_->local_ = true;
    // The hook captures this client, which is why the destructor removes it before anything else.
    hookId_ = engine_.AddFrameHook(FramePhase::Poll, [this] { Service(); });
}

MultiplayerClient::~MultiplayerClient() {
    engine_.RemoveFrameHook(hookId_);
    // Views and targets can outlive the client. Clearing their back pointers keeps their own
    // cleanup from calling into a destroyed one.
    for (auto& [id, view] : views_)
        view->client_ = nullptr;
    for (auto* t : targets_)
        if (t) t->registeredWith_ = nullptr;
    if (transport_) transport_->Disconnect();
}

// --- Connection

void MultiplayerClient::SetNickName(const std::string& name) {
    local_->nick_ = name;
    if (InRoom() && !offline_) Send(Json{{"op", "nick"}, {"nick", name}});
}

bool MultiplayerClient::ConnectToService(const std::string& gameVersion) {
    if (offline_ || (state_ != ClientState::PeerCreated && state_ != ClientState::Disconnected)) return false;
    // The transport is opened before any member changes, so a failure here leaves the client as it
    // was and lets the caller try again.
    auto transport = factory_ ? factory_(settings_.server) : nullptr;
    if (!transport) {
        Log::Error("Multiplayer client: cannot open a connection to " + settings_.server);
        return false;
    }
    gameVersion_ = gameVersion;
    transport_ = std::move(transport);
    // Stays false until the transport reports Connected; until then Send drops what it is given.
    transportUp_ = false;
    state_ = ClientState::Connecting;
    // True means that the attempt has started. Its outcome comes later as ConnectedToService or
    // ConnectFailed.
    return true;
}

bool MultiplayerClient::ReconnectToMaster() {
    // An empty version means there is no earlier connection attempt to repeat.
    if (gameVersion_.empty()) return false;
    return ConnectToService(gameVersion_);
}

void MultiplayerClient::Disconnect() {
    if (offline_) {
        offline_ = false;
        ResetRoom();
        // Cleared before the notice is queued: replies from the ended session must not run, but
        // the notice must.
        inbox_.clear();
        state_ = ClientState::PeerCreated;
        Post(Json{{"op", "$disconnected"}});
        return;
    }
    if (!transport_) return;
    transport_->Disconnect();
    transport_.reset();
    transportUp_ = false;
    ResetRoom();
    inbox_.clear();
    state_ = ClientState::Disconnected;
    // OnDisconnected is called from the next service, not from inside this call, so callers need
    // not expect their handlers to run here.
    Post(Json{{"op", "$disconnected"}});
}

bool MultiplayerClient::IsConnected() const {
    if (offline_) return true;
    return state_ != ClientState::PeerCreated && state_ != ClientState::Disconnected &&
           state_ != ClientState::Connecting;
}

// Leaves out the states that wait for a reply, in which a new request would be refused or would
// overlap the one in flight.
bool MultiplayerClient::IsConnectedAndReady() const {
    return IsConnected() && state_ != ClientState::Joining && state_ != ClientState::Leaving &&
           state_ != ClientState::JoiningLobby;
}

bool MultiplayerClient::SetOfflineMode(bool on) {
    if (on == offline_) return true;
    if (on) {
        if (transport_) {
            Log::Error("Multiplayer client: offline mode cannot start while connected");
            return false;
        }
        offline_ = true;
        // Set at once and not when the queued welcome is handled, so a room can be requested in
        // the same frame.
        state_ = ClientState::ConnectedToMaster;
        Post(Json{{"op", "welcome"}});
        return true;
    }
    offline_ = false;
    ResetRoom();
    state_ = ClientState::PeerCreated;
    return true;
}

void MultiplayerClient::Lost(int code) {
    // Read before the state is overwritten, because it decides the report: a failed attempt gives
    // ConnectFailed, the loss of a working connection gives OnDisconnected.
    bool wasConnecting = state_ == ClientState::Connecting;
    transport_.reset();
    transportUp_ = false;
    ResetRoom();
    // All state is settled before the handlers run, so one of them may call ConnectToService
    // straight away.
    state_ = ClientState::Disconnected;
    if (wasConnecting) {
        Log::Warning("Multiplayer client: failed to connect to " + settings_.server + " (" +
                     std::to_string(code) + ")");
        Notify([&](MultiplayerCallbacks& t) { t.ConnectFailed(code); });
    } else {
        Notify([](MultiplayerCallbacks& t) { t.OnDisconnected(DisconnectCause::ConnectionLost); });
    }
}

// --- Lobbies

bool MultiplayerClient::JoinLobby(const LobbyRef& lobby) {
    // Asking again for the same lobby succeeds without a message and brings no second LobbyJoined.
    // Another lobby may be asked for directly, without leaving the present one first.
    if ((state_ == ClientState::JoiningLobby || state_ == ClientState::JoinedLobby) && lobby_ == lobby)
        return true;
    if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby &&
        state_ != ClientState::JoiningLobby)
        return false;
    lobby_ = lobby;
    state_ = ClientState::JoiningLobby;
    if (offline_)
        Post(Json{{"op", "joinedLobby"}, {"lobby", ToJson(lobby)}});
    else
        Send(Json{{"op", "joinLobby"}, {"lobby", ToJson(lobby)}});
    return true;
}

bool MultiplayerClient::LeaveLobby() {
    if (state_ != ClientState::JoinedLobby) return false;
    // The state moves on without waiting for the reply, so a room can be requested at once;
    // LobbyLeft follows when the reply is handled.
    state_ = ClientState::ConnectedToMaster;
    if (offline_)
        Post(Json{{"op", "leftLobby"}});
    else
        Send(Json{{"op", "leaveLobby"}});
    return true;
}

bool MultiplayerClient::GetCustomRoomList(const LobbyRef& lobby, const std::string& filter) {
    if (offline_ || !IsConnected() || InRoom()) return false;
    // The answer arrives as RoomListChanged. A refused filter also ends there, with an empty list.
    Send(Json{{"op", "roomList"}, {"lobby", ToJson(lobby)}, {"filter", filter}});
    return true;
}

bool MultiplayerClient::FindFriends(const std::vector<std::string>& userIds) {
    if (offline_ || (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby))
        return false;
    Send(Json{{"op", "friends"}, {"users", userIds}});
    return true;
}

// --- Rooms

bool MultiplayerClient::CanRequestRoom(const char* request) const {
    // Only the two idle states pass, so one room request is in flight at a time and a single saved
    // state is enough to go back to.
    if (state_ == ClientState::ConnectedToMaster || state_ == ClientState::JoinedLobby) return true;
    Log::Warning(std::string("Multiplayer client: ") + request + " refused in state " +
                 ClientStateName(state_));
    return false;
}

// Has the layout of the service's own "joined" message, so OnJoined handles both. The local player
// is actor 1 and also the room's host.
Json MultiplayerClient::OfflineJoinReply(const std::string& name, const RoomOptions& options) const {
    Json player{{"actor", 1}, {"nick", local_->nick_}, {"user", local_->user_}, {"props", local_->props_}};
    Json room{{"name", name},
              {"max", options.maxPlayers},
              {"open", options.isOpen},
              {"visible", options.isVisible},
              {"props", options.customRoomProperties},
              {"lobbyProps", options.customRoomPropertiesForLobby},
              {"level", ""},
              {"sceneId", 1},
              {"master", 1}};
    return Json{{"op", "joined"},
                {"created", true},
                {"actor", 1},
                {"room", room},
                {"players", Json::array({player})}};
}

bool MultiplayerClient::RequestRoom(const char* op, const std::string& name, const RoomOptions* options,
                                    const LobbyRef* lobby) {
    if (!CanRequestRoom(op)) return false;
    // Kept so that OnFailed can go back to it: a join that fails from inside a lobby returns to
    // JoinedLobby and not to ConnectedToMaster.
    stateBeforeRequest_ = state_;
    state_ = ClientState::Joining;
    if (offline_) {
        std::string o = op;
        // Offline, creating works and joining fails, as there are no rooms to find. Options are
        // dereferenced for the two creating requests alone, and both of their callers pass them.
        if (o == "create" || o == "joinOrCreate")
            Post(OfflineJoinReply(name.empty() ? "offline" : name, *options));
        else
            Post(Json{{"op", "failed"},
                      {"req", o},
                      {"code", o == "join" ? ErrorCode::RoomMissing : ErrorCode::NoMatchingRoom},
                      {"msg", "no rooms in offline mode"}});
        return true;
    }
    // The local properties travel with the request. Changes made after this point and before the
    // reply are collected in pendingProps_.
    Json m{{"op", op}, {"room", name}, {"props", local_->props_}};
    if (options) m["opts"] = ToJson(*options);
    if (lobby) m["lobby"] = ToJson(*lobby);
    Send(m);
    return true;
}

bool MultiplayerClient::CreateRoom(const std::string& name, const RoomOptions& options,
                                   const LobbyRef* lobby) {
    return RequestRoom("create", name, &options, lobby);
}

bool MultiplayerClient::JoinRoom(const std::string& name) {
    // An empty name identifies no room to join. CreateRoom does accept one.
    if (name.empty()) return false;
    return RequestRoom("join", name, nullptr, nullptr);
}

bool MultiplayerClient::JoinRoomCreatingIfMissing(const std::string& name, const RoomOptions& options,
                                         const LobbyRef* lobby) {
    if (name.empty()) return false;
    return RequestRoom("joinOrCreate", name, &options, lobby);
}

bool MultiplayerClient::JoinAnyOpenRoom(const LobbyRef* lobby, const std::string& filter,
                                       int expectedMaxPlayers) {
    if (!CanRequestRoom("joinRandom")) return false;
    // Does by hand what RequestRoom does, because this message carries a filter and a player limit
    // in place of a room name.
    stateBeforeRequest_ = state_;
    state_ = ClientState::Joining;
    if (offline_) {
        Post(Json{{"op", "failed"},
                  {"req", "joinRandom"},
                  {"code", ErrorCode::NoMatchingRoom},
                  {"msg", "no rooms in offline mode"}});
        return true;
    }
    Json m{{"op", "joinRandom"}, {"filter", filter}, {"max", expectedMaxPlayers}, {"props", local_->props_}};
    if (lobby) m["lobby"] = ToJson(*lobby);
    Send(m);
    return true;
}

bool MultiplayerClient::LeaveRoom() {
    if (!InRoom()) return false;
    // The room object stays until the "left" reply is dispatched, which resets it and then calls
    // RoomLeft.
    state_ = ClientState::Leaving;
    if (offline_)
        Post(Json{{"op", "left"}});
    else
        Send(Json{{"op", "leave"}});
    return true;
}

bool MultiplayerClient::IsRoomHost() const {
    // The positive check keeps a client without an actor number from matching a room whose host
    // number is missing and was read as 0.
    return room_ && local_->actor_ > 0 && room_->master_ == local_->actor_;
}

std::shared_ptr<const NetPlayer> MultiplayerClient::RoomHost() const {
    return room_ ? room_->GetPlayer(room_->master_) : nullptr;
}

bool MultiplayerClient::SetRoomProperties(const Json& changes) {
    if (!InRoom() || !changes.is_object()) return false;
    // Applied here before the service answers, so a read right after this call sees the new
    // values. The changes are sent as given, nulls included, so that the receiving side deletes
    // the same keys.
    Merge(room_->props_, changes);
    if (offline_)
        Post(Json{{"op", "roomProps"}, {"from", local_->actor_}, {"set", changes}});
    else
        Send(Json{{"op", "roomProps"}, {"set", changes}});
    return true;
}

bool MultiplayerClient::SetRoomOpen(bool open) {
    if (!InRoom()) return false;
    room_->isOpen_ = open;
    // The empty set leaves the properties alone; the receiver takes the flag from its own field.
    if (!offline_) Send(Json{{"op", "roomProps"}, {"set", Json::object()}, {"open", open}});
    return true;
}

bool MultiplayerClient::SetRoomVisible(bool visible) {
    if (!InRoom()) return false;
    room_->isVisible_ = visible;
    if (!offline_) Send(Json{{"op", "roomProps"}, {"set", Json::object()}, {"visible", visible}});
    return true;
}

bool MultiplayerClient::CloseConnection(const NetPlayer& player) {
    if (!InRoom() || offline_ || !IsRoomHost()) return false;
    // The host cannot remove itself this way, and a player object kept from an earlier room is
    // refused if its number is not present now.
    if (player.ActorNumber() == local_->ActorNumber() || !room_->GetPlayer(player.ActorNumber())) return false;
    Send(Json{{"op", "close"}, {"actor", player.ActorNumber()}});
    return true;
}

bool MultiplayerClient::SetLocalPlayerProperties(const Json& changes) {
    if (!changes.is_object()) return false;
    Merge(local_->props_, changes);
    // The join request has already left with the old properties, and OnJoined will overwrite the
    // local ones with the service's copy. The changes are kept for it to apply again. They are
    // assigned and not merged, so a null survives and still deletes its key later.
    if (state_ == ClientState::Joining && !offline_)
        for (auto it = changes.begin(); it != changes.end(); ++it)
            pendingProps_[it.key()] = it.value();
    // Outside a room the change stays local and goes out with the next room request.
    if (!InRoom()) return true;
    if (offline_)
        Post(Json{{"op", "playerProps"}, {"actor", local_->actor_}, {"set", changes}});
    else
        Send(Json{{"op", "playerProps"}, {"set", changes}});
    return true;
}

void MultiplayerClient::ResetRoom() {
    room_.reset();
    // The drop counts are keyed by actor number, which means something else in the next room.
    dropLines_.clear();
    // A value of -1 marks a client outside any room. The name, user and properties are kept, since
    // they belong to the player and not to the room.
    local_->actor_ = -1;
    local_->master_ = false;
}

// --- Level sync

void MultiplayerClient::LoadLevel(const std::string& sceneName) {
    bool syncs = InRoom() && (offline_ || IsRoomHost());
    // Any client can load a level for itself; the room's host also passes the name on, and clients
    // with scene sync switched on follow it.
    StartLevelLoad(sceneName);
    if (syncs && !offline_) Send(Json{{"op", "level"}, {"name", sceneName}});
}

void MultiplayerClient::StartLevelLoad(const std::string& name) {
    auto op = engine_.Scenes().LoadSceneAsync(name);
    // While this is set, Service leaves messages in the inbox, so calls and streams for the new
    // scene wait until its views can exist. If no load started, messages keep flowing.
    if (op) levelLoad_ = op;
}

// --- Views

void MultiplayerClient::RegisterView(SyncedView& view) {
    auto [it, inserted] = views_.emplace(view.viewId_, &view);
    if (!inserted && it->second != &view) {
        Log::Warning("Multiplayer client: view id " + std::to_string(view.viewId_) +
                     " is taken; the newer view replaces it");
        // The replaced view loses its client pointer, so it no longer counts itself as registered
        // under an id that now leads elsewhere.
        it->second->client_ = nullptr;
        it->second = &view;
    }
    view.client_ = this;
}

void MultiplayerClient::UnregisterView(SyncedView& view) {
    auto it = views_.find(view.viewId_);
    // The pointer is compared as well as the id: a view that was replaced under its id must not
    // remove its successor when it goes.
    if (it != views_.end() && it->second == &view) views_.erase(it);
    view.client_ = nullptr;
}

SyncedView* MultiplayerClient::FindView(int viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second;
}

int MultiplayerClient::AllocateViewID() {
    if (!InRoom()) {
        Log::Error("Multiplayer client: view ids are allocated in a room");
        return 0;
    }
    // Ids are the actor number times the range size plus a serial. With 1000 ids per actor, actor
    // 2 and serial 5 give 2005. Since actors have different ranges, two clients can allocate at
    // the same moment without asking the service.
    for (int tries = 0; tries < kViewIdsPerActor - 1; ++tries) {
        int n = nextViewSerial_;
        // Runs from 1 to 999 and wraps: 998 % 999 + 1 is 999, and 999 % 999 + 1 is 1. Serial 0 is
        // left out.
        nextViewSerial_ = nextViewSerial_ % (kViewIdsPerActor - 1) + 1;
        int id = local_->actor_ * kViewIdsPerActor + n;
        // After a wrap an old view may still hold the id, so taken ids are skipped. Once every
        // serial has been tried the result is 0, which means failure.
        if (!views_.count(id)) return id;
    }
    Log::Error("Multiplayer client: no free view id");
    return 0;
}

int MultiplayerClient::AllocateSceneViewID() {
    // Scene ids come from one counter for the whole room, so a single client may hand them out;
    // two would give the same number to different views.
    if (!InRoom() || !(offline_ || IsRoomHost())) {
        Log::Error("Multiplayer client: only the master client allocates scene view ids");
        return 0;
    }
    for (int tries = 0; tries < kViewIdsPerActor - 1; ++tries) {
        // Scene ids carry no actor part. They stay in 1 to 999, below the range of actor 1, which
        // begins at 1000.
        int id = static_cast<int>(room_->sceneViewId_);
        // After 999 the ids start over: views of that age are long gone in a battle.
        room_->sceneViewId_ = id % (kViewIdsPerActor - 1) + 1;
        if (views_.count(id)) continue;
        // Publishes the counter already moved past this id, so that a client who takes over as
        // host can go on from there.
        if (!offline_) Send(Json{{"op", "sceneId"}, {"next", room_->sceneViewId_}});
        return id;
    }
    Log::Error("Multiplayer client: no free scene view id");
    return 0;
}

bool MultiplayerClient::SendRpc(SyncedView& view, const std::string& method, RemoteCallTarget target,
                                const Json& args) {
    if (!InRoom()) {
        Log::Warning("Remote call \"" + method + "\" refused: the client is in no room");
        return false;
    }
    // The same test that DispatchRpc makes on the receiving side, made early so that the mistake
    // is logged where the call was written.
    if (!view.MaySend(method, local_->actor_)) {
        Log::Error("Remote call \"" + method + "\" refused: this client may not call it on view " +
                   std::to_string(view.viewId_));
        return false;
    }
    int viewId = view.viewId_;
    // Sent before the local run, so that calls made by the handlers leave after the one that
    // caused them.
    if (!offline_) Send(Json{{"op", "rpc"}, {"view", viewId}, {"method", method}, {"args", args}});
    // A call to all runs here before the send returns.
    if (target == RemoteCallTarget::All) DispatchRpc(local_->actor_, viewId, method, args);
    return true;
}

// Counts dropped calls by reason, sender and name, and writes a line when the counter for that key
// admits one. The text comes from a callable, so a flood of dropped calls does not pay for
// building lines that are not written.
template <typename MakeLine>
void MultiplayerClient::LogDrop(Drop reason, int from, std::string_view method, LogLevel level,
                                MakeLine&& makeLine) {
    // A peer that floods calls writes a line a second for each call, not one per message. Calls of
    // names past the first few hundred share one count, so that made-up names bound the table too.
    const double now = engine_.GetTime().RealtimeSinceStartup();
    auto found = dropLines_.find(std::make_tuple(reason, from, method));
    if (found == dropLines_.end()) {
        // Below 256 entries a new name gets its own count. Beyond that it falls under the empty
        // name, which adds one entry for each pair of reason and sender, whatever names arrive.
        std::string key = dropLines_.size() < 256 ? std::string(method) : std::string();
        found = dropLines_.try_emplace(std::make_tuple(reason, from, std::move(key))).first;
    }
    if (found->second.Admit(now)) Log::Write(level, found->second.Text(makeLine()));
}

void MultiplayerClient::LogReceived(Drop reason, int from, std::string_view method, LogLevel level,
                                     std::string line) {
    // For callers that have their line ready. The move is sound because LogDrop calls the maker at
    // most once.
    LogDrop(reason, from, method, level, [&] { return std::move(line); });
}

// Runs a call on the local object, both for calls received from others and for the local share of
// a call to all, so the two pass the same checks.
void MultiplayerClient::DispatchRpc(int from, int viewId, const std::string& method, const Json& args) {
    SyncedView* view = FindView(viewId);
    if (!view) {
        LogDrop(Drop::NoView, from, method, LogLevel::Warning, [&] {
            return "Remote call \"" + method + "\" for view " + std::to_string(viewId) +
                   ", which this client lacks";
        });
        return;
    }
    // A sender who has left the room, or was not in it, gives no player, and the call is dropped
    // as not allowed.
    auto sender = room_ ? room_->GetPlayer(from) : nullptr;
    if (!sender || !view->MaySend(method, from)) {
        LogDrop(Drop::NotAllowed, from, method, LogLevel::Warning, [&] {
            return "Remote call \"" + method + "\" on view " + std::to_string(viewId) + " from actor " +
                   std::to_string(from) + " dropped: that sender may not call it";
        });
        return;
    }
    // The parts point at the caller's method name and arguments, which last for this call; a
    // handler that needs them later must copy them.
    const RemoteCall::Parts parts{&method, &args, MessageInfo{std::move(sender), view}, this, from};
    // A result of 0 means that no component took the call. It is logged as an error, since the
    // view exists and the sender was allowed.
    if (view->Object().CallNamed(method, std::any(RemoteCall(parts))) == 0)
        LogDrop(Drop::NoHandler, from, method, LogLevel::Error, [&] {
            return "Remote call \"" + method + "\": no component of \"" + view->Object().Name() +
                   "\" handles it";
        });
}

bool MultiplayerClient::SendRoomEvent(int code, const Json& content, EventTarget target, bool reliable) {
    if (!InRoom()) return false;
    if (code < 0 || code > kMaxEventCode) {
        Log::Error("Multiplayer client: event code " + std::to_string(code) + " is outside 0 to 199");
        return false;
    }
    if (offline_) {
        // There are no others offline, so an event aimed at them is accepted and goes nowhere.
        // Other targets include this client, which receives the event from the inbox and not
        // inside this call.
        if (target != EventTarget::Others)
            Post(Json{{"op", "event"}, {"from", local_->actor_}, {"code", code}, {"data", content}});
        return true;
    }
    Send(Json{{"op", "event"},
              {"code", code},
              {"data", content},
              {"to", static_cast<int>(target)},
              {"rel", reliable}},
         reliable ? Delivery::Reliable : Delivery::Unreliable);
    return true;
}

int MultiplayerClient::AddEventReceiver(std::function<void(const EventData&)> receiver) {
    int id = nextReceiverId_++;
    receivers_.emplace_back(id, std::move(receiver));
    return id;
}

void MultiplayerClient::RemoveEventReceiver(int id) {
    // The entry is emptied and not erased, so the indices in Dispatch's loop stay valid. Emptied
    // entries are erased after the next event has been delivered.
    for (auto& r : receivers_)
        if (r.first == id) r.second = nullptr;
}

void MultiplayerClient::AddCallbackTarget(MultiplayerCallbacks* target) {
    // A target listed twice would hear each report twice.
    if (!target || std::find(targets_.begin(), targets_.end(), target) != targets_.end()) return;
    targets_.push_back(target);
    // Lets the target's destructor find its way back to unregister.
    target->registeredWith_ = this;
}

void MultiplayerClient::RemoveCallbackTarget(MultiplayerCallbacks* target) {
    auto it = std::find(targets_.begin(), targets_.end(), target);
    if (it == targets_.end()) return;
    target->registeredWith_ = nullptr;
    // Erasing during a report would shift the list under the loop: with A, B, C and A removed at
    // index 0, B moves to 0 and the loop goes on to C, skipping B. The entry is nulled instead,
    // and Notify cleans up.
    if (notifyDepth_ > 0) {
        *it = nullptr;
        targetsRemoved_ = true;
    } else {
        targets_.erase(it);
    }
}

// Calls f on each target that accepts reports now. Handlers may add or remove targets and may
// cause nested reports, so the loop goes by index and reads each entry afresh.
template <typename F>
void MultiplayerClient::Notify(F&& f) {
    ++notifyDepth_;
    // Fixed before the loop, so a target added by a handler first hears the next report.
    size_t count = targets_.size();
    for (size_t i = 0; i < count; ++i)
        if (MultiplayerCallbacks* t = targets_[i]; t && t->ReceivesCallbacks()) f(*t);
    // The outermost report does the erasing; an inner one would shorten the list below the count
    // that an outer loop still holds.
    if (--notifyDepth_ == 0 && targetsRemoved_) {
        targetsRemoved_ = false;
        std::erase(targets_, nullptr);
    }
}

// --- Service

void MultiplayerClient::Send(const Json& message, Delivery delivery) {
    // Messages sent before the connection is up, or after it is lost, are dropped and not queued.
    if (!transport_ || !transportUp_) return;
    // The buffer is reused for each message, so a transport must have copied the bytes by the time
    // its Send returns.
    Encode(message, sendBuffer_);
    transport_->Send(sendBuffer_, delivery);
}

// Polling only fills the inbox; handlers run in the second loop. Messages therefore keep arriving
// during a level load and are dispatched in order afterwards.
void MultiplayerClient::Service() {
    if (levelLoad_ && levelLoad_->IsDone()) levelLoad_.reset();
    if (transport_) {
        TransportEvent event;
        while (transport_ && transport_->Poll(event)) {
            switch (event.kind) {
                case TransportEvent::Kind::Connected:
                    // Must come before the hello, which Send would otherwise drop. The reply to it
                    // is "welcome" or "refused".
                    transportUp_ = true;
                    Send(Json{{"op", "hello"},
                              {"app", settings_.appId},
                              {"ver", gameVersion_},
                              {"region", settings_.region},
                              {"user", local_->user_},
                              {"token", authToken_},
                              {"nick", local_->nick_}});
                    break;
                case TransportEvent::Kind::Received: {
                    auto message = Decode(event.data);
                    if (!message) {
                        // One unreadable message is skipped and the connection stays up.
                        Log::Warning("Multiplayer client: dropped a message from the service: " +
                                     message.error());
                        break;
                    }
                    Post(std::move(*message));
                    break;
                }
                case TransportEvent::Kind::Disconnected:
                    // Queued and not handled here, so messages received before the loss are
                    // dispatched first. Sending stops at once all the same.
                    Post(Json{{"op", "$lost"}});
                    transportUp_ = false;
                    break;
            }
        }
    }
    // A message that starts a level load ends this loop, and the rest wait for a later frame.
    while (!inbox_.empty() && !levelLoad_) {
        // Taken out before it is dispatched, because a handler may disconnect and clear the inbox.
        Json m = std::move(inbox_.front());
        inbox_.pop_front();
        Dispatch(m);
    }
    WriteStreams();
    if (transport_) transport_->Flush();
}

// Branches before the room_ test work with or without a room; those after it may use room_ without
// checking it again.
void MultiplayerClient::Dispatch(const Json& m) {
    const std::string op = AsText(m, "op");
    if (op == "welcome") {
        // Offline, a room may already be requested in the frame that switched offline mode on.
        if (state_ != ClientState::Joining) state_ = ClientState::ConnectedToMaster;
        // Offline no connection was made, so only ConnectedToService is reported.
        if (!offline_) Notify([](MultiplayerCallbacks& t) { t.OnConnected(); });
        Notify([](MultiplayerCallbacks& t) { t.ConnectedToService(); });
    } else if (op == "refused") {
        int code = AsInt(m, "code", ErrorCode::InvalidApplication);
        Log::Warning("Multiplayer client: the service refused the connection: " + AsText(m, "msg"));
        // Comes before Lost, which destroys the transport. A close from this side produces no
        // event of its own, so the refusal is not reported a second time as a loss.
        if (transport_) transport_->Disconnect();
        Lost(code);
        // Anything still queued belongs to the refused session.
        inbox_.clear();
    } else if (op == "closed") {
        Log::Warning("Multiplayer client: the room's master client closed the connection");
        if (transport_) transport_->Disconnect();
        transport_.reset();
        transportUp_ = false;
        ResetRoom();
        state_ = ClientState::Disconnected;
        // Cleared before the report, so that whatever a handler queues for a new session survives.
        inbox_.clear();
        Notify([](MultiplayerCallbacks& t) { t.OnDisconnected(DisconnectCause::ClosedByRoomHost); });
    } else if (op == "$lost") {
        // Skips a loss that has been dealt with already, when the transport is gone and no attempt
        // is running.
        if (transport_ || state_ == ClientState::Connecting) Lost(ErrorCode::ServerUnreachable);
    } else if (op == "$disconnected") {
        Notify([](MultiplayerCallbacks& t) { t.OnDisconnected(DisconnectCause::ClientDisconnect); });
    } else if (op == "joinedLobby") {
        // A late reply must not pull the client out of a state it has since moved to.
        if (state_ != ClientState::JoiningLobby) return;
        state_ = ClientState::JoinedLobby;
        Notify([](MultiplayerCallbacks& t) { t.LobbyJoined(); });
    } else if (op == "leftLobby") {
        Notify([](MultiplayerCallbacks& t) { t.LobbyLeft(); });
    } else if (op == "roomList") {
        roomList_.clear();
        auto rooms = m.find("rooms");
        if (rooms != m.end() && rooms->is_array())
            for (const Json& r : *rooms) {
                RoomInfo info;
                std::string why;
                // An entry that cannot be read is left out and the rest of the list is kept.
                if (ReadRoomInfo(r, info, why)) roomList_.push_back(std::move(info));
            }
        Notify([&](MultiplayerCallbacks& t) { t.RoomListChanged(roomList_); });
    } else if (op == "friends") {
        friends_.clear();
        auto list = m.find("list");
        if (list != m.end() && list->is_array())
            for (const Json& f : *list) {
                if (!f.is_object()) continue;
                FriendInfo info;
                info.userId = AsText(f, "user");
                info.isOnline = AsBool(f, "online", false);
                info.room = AsText(f, "room");
                // Derived from the room name, so the flag and the name cannot disagree.
                info.isInRoom = !info.room.empty();
                friends_.push_back(std::move(info));
            }
        Notify([&](MultiplayerCallbacks& t) { t.FriendListChanged(friends_); });
    } else if (op == "joined") {
        OnJoined(m);
    } else if (op == "failed") {
        OnFailed(m);
    } else if (op == "denied") {
        // A change past the service's caps: the others never saw it.
        Log::Warning("Multiplayer client: the service refused a change (" + AsText(m, "req") +
                     "): " + AsText(m, "msg"));
    } else if (op == "left") {
        ResetRoom();
        state_ = ClientState::ConnectedToMaster;
        Notify([](MultiplayerCallbacks& t) { t.RoomLeft(); });
        // Reported again because the client is back where a fresh connection starts, so handlers
        // that join a lobby or room from there need no separate case.
        Notify([](MultiplayerCallbacks& t) { t.ConnectedToService(); });
    } else if (!room_) {
        // Room traffic that crossed a leave.
    } else if (op == "enter") {
        auto player = MakePlayer(AsObject(m, "player"));
        // An entry without a usable actor number, or for a player already listed, is ignored, so
        // PlayerArrived comes once per player.
        if (player->actor_ <= 0 || room_->GetPlayer(player->actor_)) return;
        room_->players_.push_back(player);
        Notify([&](MultiplayerCallbacks& t) { t.PlayerArrived(*player); });
    } else if (op == "gone") {
        OnGone(m);
    } else if (op == "roomProps") {
        // Refers into the message, which Service holds until the dispatch ends. Handlers get just
        // the changes, with null for a deleted key, after the room has been updated.
        const Json& set = AsObject(m, "set");
        Merge(room_->props_, set);
        // The flags are optional; a message that changes only properties leaves them as they are.
        if (auto o = m.find("open"); o != m.end() && o->is_boolean()) room_->isOpen_ = o->get<bool>();
        if (auto v = m.find("visible"); v != m.end() && v->is_boolean()) room_->isVisible_ = v->get<bool>();
        Notify([&](MultiplayerCallbacks& t) { t.RoomPropertiesChanged(set); });
    } else if (op == "playerProps") {
        auto player = room_->GetPlayer(AsInt(m, "actor"));
        if (!player) return;
        const Json& set = AsObject(m, "set");
        Merge(player->props_, set);
        Notify([&](MultiplayerCallbacks& t) { t.PlayerPropertiesChanged(*player, set); });
    } else if (op == "nick") {
        if (auto player = room_->GetPlayer(AsInt(m, "actor"))) player->nick_ = AsText(m, "nick");
    } else if (op == "rpc") {
        auto args = m.find("args");
        // Arguments must be an array, possibly empty; a call without one is dropped.
        if (args == m.end() || !args->is_array()) return;
        DispatchRpc(AsInt(m, "from"), AsInt(m, "view"), AsText(m, "method"), *args);
    } else if (op == "event") {
        static const Json none;
        auto data = m.find("data");
        // The event refers to data inside this message, so a receiver must copy whatever it keeps.
        // Without data it sees a null value.
        EventData event{AsInt(m, "code"), data == m.end() ? &none : &*data, AsInt(m, "from")};
        size_t count = receivers_.size();
        for (size_t i = 0; i < count; ++i)
            if (receivers_[i].second) receivers_[i].second(event);
        std::erase_if(receivers_, [](const auto& r) { return !r.second; });
    } else if (op == "stream") {
        auto views = m.find("views");
        if (views != m.end() && views->is_array()) ReadStreams(AsInt(m, "from"), *views);
    } else if (op == "level") {
        // Follows the host's level only when scene sync is on; the remaining messages then wait
        // for the load.
        if (autoSyncScene_) StartLevelLoad(AsText(m, "name"));
    } else {
        Log::Warning("Multiplayer client: ignored a \"" + op + "\" message from the service");
    }
}

std::shared_ptr<NetPlayer> MultiplayerClient::MakePlayer(const Json& j) const {
    auto p = std::make_shared<NetPlayer>();
    // The fallback of -1 marks an entry without an actor number, which the "enter" branch rejects.
    p->actor_ = AsInt(j, "actor", -1);
    p->nick_ = AsText(j, "nick");
    p->user_ = AsText(j, "user");
    p->props_ = AsObject(j, "props");
    return p;
}

void MultiplayerClient::OnJoined(const Json& m) {
    // A reply that is not awaited would otherwise replace the current room.
    if (state_ != ClientState::Joining) return;
    const Json& r = AsObject(m, "room");
    auto room = std::make_unique<Room>();
    room->name_ = AsText(r, "name");
    room->maxPlayers_ = AsInt(r, "max");
    room->isOpen_ = AsBool(r, "open", true);
    room->isVisible_ = AsBool(r, "visible", true);
    room->props_ = AsObject(r, "props");
    if (auto lp = r.find("lobbyProps"); lp != r.end() && lp->is_array())
        for (const auto& k : *lp)
            if (k.is_string()) room->lobbyProps_.push_back(k.get<std::string>());
    room->master_ = AsInt(r, "master");
    room->sceneViewId_ = AsInt(r, "sceneId", 1);
    int actor = AsInt(m, "actor");
    if (auto players = m.find("players"); players != m.end() && players->is_array())
        for (const Json& pj : *players) {
            auto p = MakePlayer(pj);
            if (p->actor_ == actor) {
                local_->actor_ = actor;
                // The service's copy becomes the local one, which is why changes made while
                // joining are applied again further down.
                local_->props_ = p->props_;
                // The existing local object goes into the player list in place of the copy, so a
                // pointer to the local player stays valid from room to room and both views of it
                // agree.
                p = local_;
            }
            // Set after the swap above, so the local player's host flag is updated too.
            p->master_ = p->actor_ == room->master_;
            room->players_.push_back(p);
        }
    room_ = std::move(room);
    state_ = ClientState::Joined;
    if (!pendingProps_.empty()) {
        // Must follow the player loop, which has just overwritten the local properties; applied
        // any earlier, the changes would be lost.
        Merge(local_->props_, pendingProps_);
        Send(Json{{"op", "playerProps"}, {"set", pendingProps_}});
        pendingProps_ = Json::object();
    }
    // Makes the next WriteStreams due at once, in this same service.
    nextSerialize_ = 0;
    bool created = AsBool(m, "created", false);
    if (created) Notify([](MultiplayerCallbacks& t) { t.RoomCreated(); });
    Notify([](MultiplayerCallbacks& t) { t.RoomJoined(); });
    std::string level = AsText(r, "level");
    // The creator has no earlier level to catch up with. The load starts after RoomJoined has been
    // reported, so those handlers still run in the old scene.
    if (autoSyncScene_ && !level.empty() && !created) StartLevelLoad(level);
}

void MultiplayerClient::OnGone(const Json& m) {
    int actor = AsInt(m, "actor");
    // This pointer keeps the player alive for the report after it has left the list.
    auto player = room_->GetPlayer(actor);
    if (!player) return;
    std::erase(room_->players_, player);
    int oldMaster = room_->master_;
    // A message that names no host keeps the current one.
    room_->master_ = AsInt(m, "master", oldMaster);
    // Brings the scene id counter up to date, so that a new host goes on from it and does not
    // reuse ids.
    room_->sceneViewId_ = AsInt(m, "sceneId", static_cast<int>(room_->sceneViewId_));
    for (auto& p : room_->players_)
        p->master_ = p->actor_ == room_->master_;
    player->master_ = false;
    Notify([&](MultiplayerCallbacks& t) { t.PlayerDeparted(*player); });
    // A handler of PlayerDeparted may have disconnected, which resets the room, so it is tested
    // again.
    if (room_ && room_->master_ != oldMaster)
        if (auto master = room_->GetPlayer(room_->master_))
            Notify([&](MultiplayerCallbacks& t) { t.RoomHostChanged(*master); });
}

void MultiplayerClient::OnFailed(const Json& m) {
    std::string req = AsText(m, "req");
    int code = AsInt(m, "code");
    std::string msg = AsText(m, "msg");
    // Asking for a list does not change the state, so only the list is emptied and any room
    // request in flight is left alone.
    if (req == "roomList") {
        Log::Error("Multiplayer client: the room list was refused: " + msg);
        roomList_.clear();
        Notify([&](MultiplayerCallbacks& t) { t.RoomListChanged(roomList_); });
        return;
    }
    if (state_ == ClientState::Joining) state_ = stateBeforeRequest_;
    // Nothing is lost here: the changes are already in the local properties, which go out whole
    // with the next request.
    pendingProps_ = Json::object();
    if (req == "create")
        Notify([&](MultiplayerCallbacks& t) { t.RoomCreateFailed(code, msg); });
    else if (req == "join")
        Notify([&](MultiplayerCallbacks& t) { t.RoomJoinFailed(code, msg); });
    else
        Notify([&](MultiplayerCallbacks& t) { t.AnyRoomJoinFailed(code, msg); });
}

// Applies a batch of view states from one sender. An entry is a view id and its values, such as
// [2005, [1.5, true]]; a malformed entry or an unknown view is skipped and the others are still
// read.
void MultiplayerClient::ReadStreams(int from, const Json& views) {
    auto sender = room_->GetPlayer(from);
    if (!sender) return;
    for (const Json& entry : views) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() || !entry[1].is_array())
            continue;
        SyncedView* view = FindView(entry[0].get<int>());
        if (!view) continue;
        // Only the owner may drive a view, so a state from another actor is dropped and logged at
        // a limited rate.
        if (view->OwnerActorNr() != from) {
            LogDrop(Drop::NotOwner, from, {}, LogLevel::Warning, [&] {
                return "Stream of view " + std::to_string(view->viewId_) + " from actor " +
                       std::to_string(from) + " dropped: not its owner";
            });
            continue;
        }
        SyncStream stream(entry[1], view->viewId_, true, this, from);
        MessageInfo info{sender, view};
        // The components share one stream and take values in list order, so sender and receiver
        // must observe the same components in the same order.
        for (const auto& h : view->observed_) {
            auto* observable = dynamic_cast<NetworkObservable*>(h.Get());
            if (!observable) continue;
            observable->SyncViewState(stream, info);
            // After a failed read the position no longer matches the values, so the remaining
            // components would take data meant for others.
            if (stream.Failed()) break;
        }
    }
}

// Collects the state of the views this client owns into at most two messages, one reliable and one
// unreliable, instead of one message per view.
void MultiplayerClient::WriteStreams() {
    if (!InRoom() || offline_) return;
    // Real time is used, so slow motion or a paused time scale does not slow the updates.
    double now = engine_.GetTime().RealtimeSinceStartup();
    if (now < nextSerialize_) return;
    // Counted from now and not from the last due time. At a rate of 10 the next batch is due 0.1
    // seconds on, and a long frame is not followed by a burst.
    nextSerialize_ = now + 1.0 / serializationRate_;
    for (auto& batch : streamBatch_)
        batch = Json::array();
    MessageInfo info{local_, nullptr};
    for (auto& [id, view] : views_) {
        if (view->synchronization_ == ViewSynchronization::Off || view->observed_.empty()) continue;
        // Receivers drop states from anyone but the owner, so sending other views would be wasted.
        if (!view->IsActiveAndEnabled() || !view->IsMine()) continue;
        Json& items = view->streamItems_;
        {
            SyncStream stream(items, id);
            info.view = view;
            for (const auto& h : view->observed_)
                if (auto* observable = dynamic_cast<NetworkObservable*>(h.Get()))
                    observable->SyncViewState(stream, info);
        }
        // A view whose components wrote nothing takes no place in the batch.
        if (items.empty()) continue;
        if (view->synchronization_ == ViewSynchronization::UnreliableOnChange) {
            // Compares the full set of values with the one last put in a batch, so a view at rest
            // sends nothing.
            if (items == view->lastSent_) continue;
            view->lastSent_ = items;
        }
        bool reliable = view->synchronization_ == ViewSynchronization::Reliable;
        // Index 0 collects the reliable entries and index 1 the unreliable ones, in the layout
        // that ReadStreams expects.
        streamBatch_[reliable ? 0 : 1].push_back(Json::array({id, items}));
    }
    if (!streamBatch_[0].empty()) Send(Json{{"op", "stream"}, {"views", std::move(streamBatch_[0])}});
    if (!streamBatch_[1].empty())
        Send(Json{{"op", "streamU"}, {"views", std::move(streamBatch_[1])}}, Delivery::Unreliable);
}

}  // namespace platform::net
