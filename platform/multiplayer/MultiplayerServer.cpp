/*
 * Runs the room service that clients talk to: it keeps peers, rooms and lobbies and passes
 * messages between the members of a room. Each call of Service drains the transport's events,
 * removes peers that sent no hello in time, pushes changed room lists and flushes. A received
 * message goes through Serve, OnReceived and Handle to one operation, which checks its fields,
 * changes the shared state and sends the results. Peers have one owning map, rooms and lobbies
 * belong to their realm, and the raw pointers between them must be cleared before an owner lets
 * go. Refuse counts and logs a bad request, while Failed and DenyChange answer the client. An
 * exception while serving a peer costs that peer its connection and leaves the service running.
 */
#include "platform/multiplayer/MultiplayerServer.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/ServiceToken.h"
#include "platform/multiplayer/RoomFilter.h"

namespace platform::net {

namespace {
// Divides a view id into owner and number: 2001 / 1000 is 2, so the view belongs to actor 2, and
// ids from 1 to 999 give 0, the scene.
constexpr int kViewIdsPerActor = 1000;
constexpr size_t kMaxFriendQuery = 256;
constexpr size_t kMaxRoomName = 128;
// The highest event code Relay passes on; 0 to 199 are accepted and 200 is refused.
constexpr int64_t kMaxEventCode = 199;

// A null in the changes removes its key, and removing an absent key does nothing. Keys that are
// not mentioned stay as they are.
void Merge(Json& into, const Json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().is_null())
            into.erase(it.key());
        else
            into[it.key()] = it.value();
    }
}

// Lobbies of one name but different types are separate. The number comes first and holds no "|",
// so a name containing that sign cannot be mistaken for another pair.
std::string LobbyKey(const LobbyRef& l) {
    return std::to_string(static_cast<int>(l.type)) + "|" + l.name;
}
}  // namespace

// What the service knows of one connection. A peer is in at most one of lobby and room: Enter
// clears the lobby, and JoinLobby refuses a peer that is in a room.
struct MultiplayerServer::Peer {
    PeerId id = 0;
    std::string from;
    // Set together with realm by an accepted hello. The operations use realm without a check and
    // rely on OnReceived letting nothing but hello through before that.
    bool ready = false;
    Realm* realm = nullptr;
    std::string user;
    std::string nick;
    Json props = Json::object();
    // Key lengths plus encoded value sizes of props, kept up to date so that FitsCaps need not
    // encode the whole table for each change.
    size_t propBytes = 0;
    Lobby* lobby = nullptr;
    Room* room = nullptr;
    // The number within the current room, 0 outside one. It is given anew on each entry.
    int actor = 0;
    // Its connection was closed by the room's master client: nothing more it sends is served.
    bool closing = false;
    // Refusal warnings: the window's start, how many were logged in it and how many were held back.
    double warningWindow = -std::numeric_limits<double>::infinity();
    int warningsLogged = 0;
    uint64_t warningsHeld = 0;
};

// Owned by the realm's map under its name; the lobby's list and the members hold plain pointers to
// it. A room lives as long as it has members, and the last one to go removes it.
struct MultiplayerServer::Room {
    Realm* realm = nullptr;
    std::string name;
    LobbyRef lobby;
    RoomOptions options;
    Json props = Json::object();
    size_t propBytes = 0;
    std::vector<Peer*> members;  // in join order, so by actor number
    // Only counts up, so the number of a player who left is not given to a later one in the same
    // room.
    int nextActor = 1;
    // The actor number of the master client; 0 until the first member enters.
    int master = 0;
    std::string level;
    // Kept for the master client, which reports it with "sceneId". It is handed to joining players
    // and sent with each "gone", so a new master can carry on from it.
    int64_t sceneViewId = 1;

    // Picks the listed properties that exist at the moment. A listed key without a value is left
    // out, so lobby filters and room lists see neither it nor unlisted properties.
    Json LobbyProps() const {
        Json listed = Json::object();
        for (const auto& key : options.customRoomPropertiesForLobby) {
            auto it = props.find(key);
            if (it != props.end()) listed[key] = *it;
        }
        return listed;
    }
    // A maxPlayers of 0 means no limit. With a limit of 3, the room is full from the third member
    // on.
    bool Full() const {
        return options.maxPlayers > 0 && static_cast<int>(members.size()) >= options.maxPlayers;
    }
};

// Created on first use by LobbyOf and kept afterwards, so the pointers held by peers stay valid
// when the lobby is empty.
struct MultiplayerServer::Lobby {
    LobbyRef key;
    std::vector<Room*> rooms;  // in creation order
    std::set<PeerId> peers;
    // Set by changes to rooms and cleared by PushRoomLists, so many changes within one Service
    // call lead to one list.
    bool dirty = false;
};

// Everything that peers with the same application, version and region share. Room names are unique
// across all lobbies of a realm, since the room map is keyed by name alone.
struct MultiplayerServer::Realm {
    std::map<std::string, std::unique_ptr<Lobby>> lobbies;
    std::map<std::string, std::unique_ptr<Room>> rooms;
};

MultiplayerServer::MultiplayerServer(ServerTransport& transport) : MultiplayerServer(transport, Options{}) {}

MultiplayerServer::MultiplayerServer(ServerTransport& transport, Options options)
    : transport_(transport),
      options_(options),
      random_(options.randomSeed),
      addressSlots_("Multiplayer service", "peers",
                    {options.peersPerAddress, options.warningsPerWindow, options.warningWindowSeconds}) {}

// Defined here because the maps own Peer and Realm through unique_ptr, which needs the complete
// types to destroy them.
MultiplayerServer::~MultiplayerServer() = default;

size_t MultiplayerServer::RoomCount() const {
    size_t n = 0;
    for (const auto& [key, realm] : realms_)
        n += realm->rooms.size();
    return n;
}

// Seconds for time limits and warning windows. The steady clock is unaffected by changes of the
// system time; an injected clock takes its place when one is set.
double MultiplayerServer::Now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The caller has to run this regularly, since time limits, held warnings and room lists are
// handled nowhere else. Events come first, so a hello that arrived in time is served before the
// silent peers are dropped.
void MultiplayerServer::Service() {
    TransportEvent event;
    while (transport_.Poll(event)) {
        switch (event.kind) {
            case TransportEvent::Kind::Connected:
                OnConnected(event.peer, event.from);
                break;
            case TransportEvent::Kind::Received:
                Serve(event.peer, event.data);
                break;
            case TransportEvent::Kind::Disconnected:
                // Done before the removal, which destroys the peer and its count of held warnings
                // with it.
                if (auto it = peers_.find(event.peer); it != peers_.end()) FlushHeldWarnings(*it->second);
                try {
                    OnDisconnected(event.peer);
                } catch (const std::exception& e) {
                    // Tries the removal again. If telling the members failed, the peer was already
                    // out of its room, so the second attempt has only the lobby, the address slot
                    // and the map entry left.
                    Drop(event.peer, e.what());
                }
                break;
        }
    }
    const double now = Now();
    DropSilentPeers(now);
    // A peer that stops misbehaving makes no further refusal to trigger the summary, so it is
    // written here once its window has passed.
    for (auto& [id, peer] : peers_)
        if (peer->warningsHeld > 0 && now - peer->warningWindow >= options_.warningWindowSeconds)
            FlushHeldWarnings(*peer);
    addressSlots_.FlushHeld(now);
    try {
        PushRoomLists();
    } catch (const std::exception& e) {
        // Lobbies that were not reached keep their dirty flag and are tried again in the next
        // call.
        Log::Error(std::string("Multiplayer service: the room lists were not sent: ") + e.what());
    }
    transport_.Flush();
}

// Takes one of the address's slots, which must be released exactly once when the peer goes. A
// refused connection gets no slot and no entry in peers_, so its later Disconnected event finds
// nothing and releases nothing.
void MultiplayerServer::OnConnected(PeerId id, const std::string& from) {
    if (const auto taken = addressSlots_.Take(from, Now(), "refused peer " + std::to_string(id));
        taken != AddressSlots::Taken::Yes) {
        ++stats_.refused;
        if (taken == AddressSlots::Taken::RefusedUnlogged) ++stats_.warningsHeld;
        Encode(Json{{"op", "refused"},
                    {"code", ErrorCode::InvalidRequest},
                    {"msg", "too many connections from one address"}},
               buffer_);
        ++stats_.messagesOut;
        transport_.Send(id, buffer_, Delivery::Reliable);
        transport_.Disconnect(id);
        return;
    }
    auto peer = std::make_unique<Peer>();
    peer->id = id;
    peer->from = from;
    peers_[id] = std::move(peer);
    // Every peer gets the same allowance, so the queue is in order of deadline and looking at its
    // front is enough.
    awaitingHello_.emplace_back(Now() + options_.helloSeconds, id);
}

void MultiplayerServer::DropSilentPeers(double now) {
    while (!awaitingHello_.empty() && awaitingHello_.front().first <= now) {
        const PeerId id = awaitingHello_.front().second;
        awaitingHello_.pop_front();
        auto it = peers_.find(id);
        // The queue is not searched when a peer leaves or says hello; such entries are skipped
        // when their time comes.
        if (it == peers_.end() || it->second->ready) continue;
        Refuse(*it->second, "the connection", "no hello in time");
        Send(*it->second,
             Json{{"op", "refused"}, {"code", ErrorCode::InvalidRequest}, {"msg", "no hello in time"}});
        FlushHeldWarnings(*it->second);
        transport_.Disconnect(id);
        // Removes the peer at once instead of waiting for the transport's event, which will then
        // find no entry.
        OnDisconnected(id);
    }
}

// Keeps a failure in one message from ending the Service loop and with it the other peers' events.
void MultiplayerServer::Serve(PeerId id, std::span<const uint8_t> data) {
    try {
        OnReceived(id, data);
    } catch (const std::exception& e) {
        Drop(id, e.what());
    } catch (...) {
        Drop(id, "an unknown failure");
    }
}

// Ends the connection after an unexpected exception. The normal removal is tried first, as it
// tells the room; if that throws too, the peer is taken out by hand and nothing is sent.
void MultiplayerServer::Drop(PeerId id, const std::string& why) {
    ++stats_.peersDropped;
    Log::Error("Multiplayer service: dropped peer " + std::to_string(id) + " after a failure: " +
               (why.empty() ? std::string("no reason given") : why));
    transport_.Disconnect(id);
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    FlushHeldWarnings(peer);
    try {
        OnDisconnected(id);
        return;
    } catch (const std::exception& e) {
        Log::Error("Multiplayer service: peer " + std::to_string(id) + " left untidily: " + e.what());
    }
    // The tidy removal failed half-way: forget the peer without telling anyone.
    if (Room* room = peer.room) {
        std::erase(room->members, &peer);
        if (room->members.empty()) {
            std::erase(LobbyOf(*peer.realm, room->lobby).rooms, room);
            peer.realm->rooms.erase(room->name);
        } else if (room->master == peer.actor) {
            room->master = room->members.front()->actor;
        }
    }
    if (peer.lobby) peer.lobby->peers.erase(peer.id);
    // OnDisconnected threw before it got to its own release, so the slot is still taken here.
    addressSlots_.Release(peer.from);
    peers_.erase(id);
}

// Messages from an id without an entry are ignored, which covers data still queued from a peer
// that was already removed.
void MultiplayerServer::OnReceived(PeerId id, std::span<const uint8_t> data) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    ++stats_.messagesIn;
    auto message = Decode(data);
    if (!message) {
        Refuse(peer, "a message", message.error());
        return;
    }
    const std::string op = (*message)["op"].get<std::string>();
    // Silently ignored, without a warning: the client may have sent this before it learned of the
    // close.
    if (peer.closing) return;
    if (!peer.ready && op != "hello") {
        Refuse(peer, op, "the peer has not said hello");
        return;
    }
    Handle(peer, op, *message);
}

// Does nothing for an unknown id, so it may be called both on a drop and again for the transport's
// own event. The room comes first, because its members are told the actor number while the peer
// still exists.
void MultiplayerServer::OnDisconnected(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    if (peer.room) RemoveFromRoom(peer, false);
    if (peer.lobby) peer.lobby->peers.erase(peer.id);
    addressSlots_.Release(peer.from);
    peers_.erase(it);
}

// Logs at most warningsPerWindow refusals of a peer per window and counts the rest, so one client
// cannot fill the log. With a limit of 2, the third to fifth refusals are held and later summed up
// as "3 more refusals". Nothing is sent to the client.
void MultiplayerServer::Refuse(Peer& peer, const std::string& op, const std::string& why) {
    ++stats_.refused;
    const double now = Now();
    // The window starts at minus infinity, so the first refusal passes this test and opens one at
    // its own time.
    if (now - peer.warningWindow >= options_.warningWindowSeconds) {
        FlushHeldWarnings(peer);
        peer.warningWindow = now;
        peer.warningsLogged = 0;
    }
    if (peer.warningsLogged >= options_.warningsPerWindow) {
        ++peer.warningsHeld;
        ++stats_.warningsHeld;
        return;
    }
    ++peer.warningsLogged;
    Log::Warning("Multiplayer service: refused " + op + " from peer " + std::to_string(peer.id) + ": " +
                 (why.empty() ? std::string("an unreadable request") : why));
}

void MultiplayerServer::FlushHeldWarnings(Peer& peer) {
    if (peer.warningsHeld == 0) return;
    Log::Warning("Multiplayer service: " + std::to_string(peer.warningsHeld) + " more refusals from peer " +
                 std::to_string(peer.id) + " not logged one by one");
    peer.warningsHeld = 0;
    peer.warningsLogged = 0;
    // Closes the window along with the summary, so the next refusal is logged in full and starts a
    // new one.
    peer.warningWindow = -std::numeric_limits<double>::infinity();
}

// A change the caps refuse is answered, so that the sender knows its table and the room's differ.
void MultiplayerServer::DenyChange(Peer& peer, const std::string& op, const std::string& why) {
    Refuse(peer, op, why);
    Send(peer, Json{{"op", "denied"}, {"req", op}, {"code", ErrorCode::InvalidRequest}, {"msg", why}});
}

// Whether `props` (holding `bytes`) stays within the caps once `changes` are merged (a null removes).
bool MultiplayerServer::FitsCaps(const Json& props, size_t bytes, const Json& changes, size_t& newBytes,
                                 std::string& why) {
    // Works out the size the merged table would have without changing anything; newBytes is what
    // the caller stores after the merge. For {"C0": "1"} with the changes {"C0": null, "C1": 3},
    // the key count goes from 1 to 0 and back to 1.
    size_t keys = props.size();
    newBytes = bytes;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (auto old = props.find(it.key()); old != props.end()) {
            Encode(*old, sizing_);
            // The old entry is taken off first, both for a removal and for a replacement, so a
            // replaced key is not counted twice.
            newBytes -= it.key().size() + sizing_.size();
            --keys;
        }
        if (it.value().is_null()) continue;
        // Uses a buffer of its own, apart from the one that holds outgoing messages.
        Encode(it.value(), sizing_);
        newBytes += it.key().size() + sizing_.size();
        ++keys;
    }
    if (keys > options_.maxPropertyKeys) {
        why = std::to_string(keys) + " properties, more than the " + std::to_string(options_.maxPropertyKeys) +
              " allowed";
        return false;
    }
    if (newBytes > options_.maxPropertyBytes) {
        why = std::to_string(newBytes) + " bytes of properties, more than the " +
              std::to_string(options_.maxPropertyBytes) + " allowed";
        return false;
    }
    return true;
}

// The operation names are the protocol. Adding one takes a line here, and it is only reached by
// peers that have been welcomed, with hello as the exception.
void MultiplayerServer::Handle(Peer& peer, const std::string& op, const Json& m) {
    if (op == "hello") return Hello(peer, m);
    if (op == "joinLobby") return JoinLobby(peer, m);
    if (op == "leaveLobby") return LeaveLobby(peer);
    if (op == "create" || op == "join" || op == "joinOrCreate") return CreateOrJoin(peer, op, m);
    if (op == "joinRandom") return JoinRandom(peer, m);
    if (op == "roomList") return RoomList(peer, m);
    if (op == "leave") return Leave(peer);
    if (op == "roomProps") return SetRoomProperties(peer, m);
    if (op == "playerProps") return SetPlayerProperties(peer, m);
    if (op == "nick") return SetNickName(peer, m);
    if (op == "rpc" || op == "event") return Relay(peer, op, m);
    if (op == "stream") return Stream(peer, m, Delivery::Reliable);
    if (op == "streamU") return Stream(peer, m, Delivery::Unreliable);
    if (op == "level") return Level(peer, m);
    if (op == "sceneId") return SceneViewIds(peer, m);
    if (op == "friends") return FindFriends(peer, m);
    if (op == "close") return CloseConnection(peer, m);
    Refuse(peer, op, "no such operation");
}

// Admits the peer: it reads the fields, checks the application and the credential, and then
// assigns the realm. On each failed check the connection is ended and ready stays false; a second
// hello is only refused and leaves the first one in force.
void MultiplayerServer::Hello(Peer& peer, const Json& m) {
    std::string app, version, why;
    int64_t region;
    if (peer.ready) return Refuse(peer, "hello", "said twice");
    if (!GetText(m, "app", app, why) || !GetText(m, "ver", version, why) ||
        !GetInt(m, "region", region, why) || !GetText(m, "user", peer.user, why) ||
        !GetText(m, "nick", peer.nick, why)) {
        Refuse(peer, "hello", why);
        transport_.Disconnect(peer.id);
        return;
    }
    if (app.empty()) {
        Send(peer,
             Json{{"op", "refused"}, {"code", ErrorCode::InvalidApplication}, {"msg", "no application id"}});
        transport_.Disconnect(peer.id);
        return;
    }
    // Friend searches and the room's members know a player by its user id: only the game server knows
    // which account logged in, so the id needs its credential.
    if (!peer.user.empty()) {
        std::string token;
        if (auto given = m.find("token"); given != m.end() && given->is_string())
            token = given->get<std::string>();
        // The token is checked against Unix time, not the steady clock that the time limits use,
        // so it has a clock option of its own.
        const int64_t now = options_.unixClock ? options_.unixClock() : UnixSeconds();
        if (!CheckServiceToken(options_.tokenSecret, peer.user, token, now, why)) {
            Refuse(peer, "hello", why);
            Send(peer, Json{{"op", "refused"}, {"code", ErrorCode::InvalidCredential}, {"msg", why}});
            // Takes back the claimed id, which had been stored while the fields were read.
            peer.user.clear();
            transport_.Disconnect(peer.id);
            return;
        }
    }
    // Applications, their versions and regions never see each other's lobbies, rooms or players.
    std::string key = app + '\n' + version + '\n' + std::to_string(region);
    // Creates the realm for the first peer that names this combination; later ones with the same
    // three values share it.
    auto& realm = realms_[key];
    if (!realm) realm = std::make_unique<Realm>();
    peer.realm = realm.get();
    peer.ready = true;
    Send(peer, Json{{"op", "welcome"}});
}

// Finds or creates, so it never fails for an unknown lobby. The returned reference stays good when
// other lobbies are added, because the map holds pointers.
MultiplayerServer::Lobby& MultiplayerServer::LobbyOf(Realm& realm, const LobbyRef& key) {
    auto& lobby = realm.lobbies[LobbyKey(key)];
    if (!lobby) {
        lobby = std::make_unique<Lobby>();
        lobby->key = key;
    }
    return *lobby;
}

void MultiplayerServer::JoinLobby(Peer& peer, const Json& m) {
    LobbyRef key;
    std::string why;
    auto it = m.find("lobby");
    if (it == m.end() || !it->is_object()) return Refuse(peer, "joinLobby", "\"lobby\" is not an object");
    if (!ReadLobby(*it, key, why)) return Refuse(peer, "joinLobby", why);
    if (peer.room) return Refuse(peer, "joinLobby", "the peer is in a room");
    // Moving from one lobby to another needs no leave in between; the old membership is dropped
    // here so that its lists stop coming.
    if (peer.lobby) peer.lobby->peers.erase(peer.id);
    Lobby& lobby = LobbyOf(*peer.realm, key);
    lobby.peers.insert(peer.id);
    peer.lobby = &lobby;
    Send(peer, Json{{"op", "joinedLobby"}, {"lobby", ToJson(key)}});
    // A newcomer gets the current list straight away, as the next push waits for a change.
    // Filtered lobbies send none; their lists are asked for with "roomList".
    if (key.type == LobbyType::Default) Send(peer, RoomListJson(lobby));
}

void MultiplayerServer::LeaveLobby(Peer& peer) {
    if (!peer.lobby) return Refuse(peer, "leaveLobby", "the peer is in no lobby");
    peer.lobby->peers.erase(peer.id);
    peer.lobby = nullptr;
    Send(peer, Json{{"op", "leftLobby"}});
}

// Answers a request that was well formed but could not be met. The request name tells the client
// which of its failure callbacks to run.
void MultiplayerServer::Failed(Peer& peer, const std::string& request, int code, const std::string& why) {
    Send(peer, Json{{"op", "failed"}, {"req", request}, {"code", code}, {"msg", why}});
}

// Draws names such as "room-00a1f3" until one is free in the realm. Each is 11 characters and a
// terminator, which fits the buffer.
std::string MultiplayerServer::NewRoomName(Realm& realm) {
    std::uniform_int_distribution<uint32_t> digits(0, 0xFFFFFFu);
    while (true) {
        char name[16];
        std::snprintf(name, sizeof name, "room-%06x", digits(random_));
        if (!realm.rooms.count(name)) return name;
    }
}

// Serves all three ways into a named room. Malformed requests are refused before any state
// changes, and "joinOrCreate" then behaves as a create or a join, depending on whether the name
// exists, and reports its failures under that name.
void MultiplayerServer::CreateOrJoin(Peer& peer, const std::string& op, const Json& m) {
    std::string name, why;
    const Json* props;
    if (!GetText(m, "room", name, why) || !GetObject(m, "props", props, why)) return Refuse(peer, op, why);
    if (name.size() > kMaxRoomName)
        return Refuse(peer, op, "a room name of " + std::to_string(name.size()) + " bytes");
    if (peer.room) return Refuse(peer, op, "the peer is in a room already");
    Realm& realm = *peer.realm;
    RoomOptions options;
    // A request that names no lobby puts the room in the one the peer is in, or in the default
    // one.
    LobbyRef lobby = peer.lobby ? peer.lobby->key : LobbyRef{};
    if (op != "join") {
        auto o = m.find("opts");
        if (o == m.end() || !o->is_object()) return Refuse(peer, op, "\"opts\" is not an object");
        if (!ReadRoomOptions(*o, options, why)) return Refuse(peer, op, why);
        auto l = m.find("lobby");
        if (l != m.end() && !l->is_null() && !l->is_object())
            return Refuse(peer, op, "\"lobby\" is not an object");
        if (l != m.end() && l->is_object() && !ReadLobby(*l, lobby, why)) return Refuse(peer, op, why);
    }
    size_t playerBytes = 0;
    // Measured here but acted on later, so a taken, missing, closed or full room is reported
    // before oversized properties are.
    const bool playerFits = FitsCaps(Json::object(), 0, *props, playerBytes, why);
    auto existing = realm.rooms.find(name);
    if (op == "create" || (op == "joinOrCreate" && existing == realm.rooms.end())) {
        // Only a plain create may leave the name out and get a generated one. An empty name
        // therefore is not in the room map, and a join with it ends as RoomMissing.
        if (op == "joinOrCreate" && name.empty()) return Refuse(peer, op, "no room name");
        if (op == "create" && name.empty()) name = NewRoomName(realm);
        if (realm.rooms.count(name))
            return Failed(peer, "create", ErrorCode::RoomNameTaken, "a room of that name exists");
        size_t roomBytes = 0;
        if (!playerFits || !FitsCaps(Json::object(), 0, options.customRoomProperties, roomBytes, why)) {
            Refuse(peer, op, why);
            return Failed(peer, "create", ErrorCode::InvalidRequest, why);
        }
        Room* room = CreateRoom(peer, realm, name, options, lobby);
        // The table was empty before, so the size measured for the custom properties is the whole
        // size.
        room->propBytes = roomBytes;
        Enter(peer, *room, true, *props);
        // Set after Enter, which replaces the peer's table with the one that was measured.
        peer.propBytes = playerBytes;
        return;
    }
    if (existing == realm.rooms.end())
        return Failed(peer, "join", ErrorCode::RoomMissing, "no room of that name");
    Room& room = *existing->second;
    // Closed is tested before full, so a room that is both reports RoomClosed.
    if (!room.options.isOpen) return Failed(peer, "join", ErrorCode::RoomClosed, "the room is closed");
    if (room.Full()) return Failed(peer, "join", ErrorCode::RoomFull, "the room is full");
    if (!playerFits) {
        Refuse(peer, op, why);
        return Failed(peer, "join", ErrorCode::InvalidRequest, why);
    }
    Enter(peer, room, false, *props);
    peer.propBytes = playerBytes;
}

MultiplayerServer::Room* MultiplayerServer::CreateRoom(Peer&, Realm& realm, const std::string& name,
                                                       const RoomOptions& options,
                                                       const LobbyRef& lobbyKey) {
    // Registers an empty room with no master; the caller must let the creator enter at once, since
    // only a leaving member removes a room.
    auto room = std::make_unique<Room>();
    room->realm = &realm;
    room->name = name;
    room->lobby = lobbyKey;
    room->options = options;
    // Merged into the empty table, not copied, so properties given as null leave no entry.
    Merge(room->props, options.customRoomProperties);
    Room* raw = room.get();
    realm.rooms[name] = std::move(room);
    LobbyOf(realm, lobbyKey).rooms.push_back(raw);
    return raw;
}

Json MultiplayerServer::PlayerJson(const Peer& p) const {
    return Json{{"actor", p.actor}, {"nick", p.nick}, {"user", p.user}, {"props", p.props}};
}

// Moves the peer from its lobby into the room and tells both sides. The caller has checked that
// the room has a place and that the properties fit. The new member is added before the snapshot is
// built, so it finds itself in its own player list.
void MultiplayerServer::Enter(Peer& peer, Room& room, bool created, const Json& playerProps) {
    if (peer.lobby) {
        peer.lobby->peers.erase(peer.id);
        peer.lobby = nullptr;
    }
    // The joining client's table is the whole truth about it (a null stands for no entry).
    peer.props = Json::object();
    Merge(peer.props, playerProps);
    peer.actor = room.nextActor++;
    peer.room = &room;
    room.members.push_back(&peer);
    // Only true for the creator, since the master role is passed on when its holder leaves a room
    // that still has members.
    if (room.master == 0) room.master = peer.actor;
    Json players = Json::array();
    for (const Peer* p : room.members)
        players.push_back(PlayerJson(*p));
    Json roomJson{{"name", room.name},           {"max", room.options.maxPlayers},
                  {"open", room.options.isOpen}, {"visible", room.options.isVisible},
                  {"props", room.props},         {"lobbyProps", room.options.customRoomPropertiesForLobby},
                  {"level", room.level},         {"sceneId", room.sceneViewId},
                  {"master", room.master}};
    // Carries all that a late joiner needs to catch up, including the level and the scene view
    // counter. The created flag is how the client knows to report "created" before "joined".
    Send(peer, Json{{"op", "joined"},
                    {"created", created},
                    {"actor", peer.actor},
                    {"room", roomJson},
                    {"players", players}});
    ToMembers(room, Json{{"op", "enter"}, {"player", PlayerJson(peer)}}, &peer);
    MarkListed(room);
}

// Takes the peer out of its room, which must be set. tellPeer is true only for a leave the client
// asked for; a closed or lost connection gets no "left".
void MultiplayerServer::RemoveFromRoom(Peer& peer, bool tellPeer) {
    Room& room = *peer.room;
    // Kept aside because the peer's number is reset before the others are told who went.
    int actor = peer.actor;
    std::erase(room.members, &peer);
    peer.room = nullptr;
    peer.actor = 0;
    // The room is put right before anyone is told: a failing send must not leave it half-changed.
    Realm& realm = *peer.realm;
    if (room.members.empty()) {
        Lobby& lobby = LobbyOf(realm, room.lobby);
        std::erase(lobby.rooms, &room);
        // Set here directly, as the room is about to be destroyed and could not be passed to
        // MarkListed afterwards.
        lobby.dirty = true;
        realm.rooms.erase(room.name);
    } else {
        // The earliest remaining member takes over as master client.
        if (room.master == actor) room.master = room.members.front()->actor;
        MarkListed(room);
        ToMembers(room,
                  Json{{"op", "gone"}, {"actor", actor}, {"master", room.master}, {"sceneId", room.sceneViewId}},
                  nullptr);
    }
    if (tellPeer) Send(peer, Json{{"op", "left"}});
}

// Collects the open, visible rooms of one lobby that have a place and match the filter, and enters
// one of them at random. The lobby is the one named in the request, else the peer's own, else the
// default one.
void MultiplayerServer::JoinRandom(Peer& peer, const Json& m) {
    std::string filterText, why;
    int64_t expectedMax;
    const Json* props;
    if (!GetText(m, "filter", filterText, why) || !GetInt(m, "max", expectedMax, why) ||
        !GetObject(m, "props", props, why))
        return Refuse(peer, "joinRandom", why);
    if (peer.room) return Refuse(peer, "joinRandom", "the peer is in a room already");
    LobbyRef key = peer.lobby ? peer.lobby->key : LobbyRef{};
    auto l = m.find("lobby");
    if (l != m.end() && !l->is_null() && !l->is_object())
        return Refuse(peer, "joinRandom", "\"lobby\" is not an object");
    if (l != m.end() && l->is_object() && !ReadLobby(*l, key, why)) return Refuse(peer, "joinRandom", why);
    size_t playerBytes = 0;
    if (!FitsCaps(Json::object(), 0, *props, playerBytes, why)) {
        Refuse(peer, "joinRandom", why);
        return Failed(peer, "joinRandom", ErrorCode::InvalidRequest, why);
    }
    auto filter = RoomFilter::Parse(filterText);
    if (!filter) return Failed(peer, "joinRandom", ErrorCode::InvalidFilter, filter.error());
    if (key.type == LobbyType::Default && !filter->Conditions().empty())
        return Failed(peer, "joinRandom", ErrorCode::InvalidFilter,
                      "room filter: a lobby of the default kind takes none");
    std::vector<Room*> candidates;
    for (Room* room : LobbyOf(*peer.realm, key).rooms) {
        if (!room->options.isOpen || !room->options.isVisible || room->Full()) continue;
        // An expected size of 0 accepts rooms of every size; 3 accepts only rooms made for exactly
        // 3, not larger ones.
        if (expectedMax > 0 && room->options.maxPlayers != expectedMax) continue;
        // Matches the listed properties only, so a filter on an unlisted one cannot reveal it.
        if (!filter->Matches(room->LobbyProps())) continue;
        candidates.push_back(room);
    }
    if (candidates.empty())
        return Failed(peer, "joinRandom", ErrorCode::NoMatchingRoom, "no open room matches");
    // Both bounds are inclusive, hence the minus one. The test for no candidates above keeps it
    // from going below zero.
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    Enter(peer, *candidates[pick(random_)], false, *props);
    peer.propBytes = playerBytes;
}

// Hidden rooms are left out, but closed and full ones are listed, with their open flag and counts
// for the client to judge.
Json MultiplayerServer::RoomListJson(const Lobby& lobby) const {
    Json rooms = Json::array();
    for (const Room* room : lobby.rooms) {
        if (!room->options.isVisible) continue;
        RoomInfo info{room->name, static_cast<int>(room->members.size()), room->options.maxPlayers,
                      room->options.isOpen, room->LobbyProps()};
        rooms.push_back(ToJson(info));
    }
    return Json{{"op", "roomList"}, {"rooms", std::move(rooms)}};
}

// Answers with the list of any lobby in the realm, without joining it. The message is the same
// kind as a pushed list, and an empty result is still sent so that the client is not left waiting.
void MultiplayerServer::RoomList(Peer& peer, const Json& m) {
    LobbyRef key;
    std::string filterText, why;
    auto l = m.find("lobby");
    if (l == m.end() || !l->is_object()) return Refuse(peer, "roomList", "\"lobby\" is not an object");
    if (!ReadLobby(*l, key, why) || !GetText(m, "filter", filterText, why)) return Refuse(peer, "roomList", why);
    auto filter = RoomFilter::Parse(filterText);
    if (!filter) return Failed(peer, "roomList", ErrorCode::InvalidFilter, filter.error());
    Lobby& lobby = LobbyOf(*peer.realm, key);
    Json list = RoomListJson(lobby);
    Json kept = Json::array();
    for (auto& info : list["rooms"])
        if (filter->Matches(info["props"])) kept.push_back(std::move(info));
    list["rooms"] = std::move(kept);
    Send(peer, list);
}

void MultiplayerServer::Leave(Peer& peer) {
    if (!peer.room) return Refuse(peer, "leave", "the peer is in no room");
    RemoveFromRoom(peer, true);
}

// Changes properties and the open and visible flags in one step and sends them to all members, the
// sender included. Everything is checked before the first change, so a refused request leaves the
// room as it was.
void MultiplayerServer::SetRoomProperties(Peer& peer, const Json& m) {
    const Json* set;
    std::string why;
    if (!peer.room) return Refuse(peer, "roomProps", "the peer is in no room");
    if (!GetObject(m, "set", set, why)) return Refuse(peer, "roomProps", why);
    Room& room = *peer.room;
    // Nulls are passed on as they came, so members remove the same keys as the service does.
    Json out{{"op", "roomProps"}, {"from", peer.actor}, {"set", *set}};
    for (const char* flag : {"open", "visible"}) {
        auto it = m.find(flag);
        if (it != m.end() && !it->is_boolean())
            return Refuse(peer, "roomProps", std::string("\"") + flag + "\" is not a boolean");
    }
    size_t bytes = 0;
    if (!FitsCaps(room.props, room.propBytes, *set, bytes, why)) return DenyChange(peer, "roomProps", why);
    for (const char* flag : {"open", "visible"}) {
        auto it = m.find(flag);
        if (it == m.end()) continue;
        (flag[0] == 'o' ? room.options.isOpen : room.options.isVisible) = it->get<bool>();
        out[flag] = *it;
    }
    Merge(room.props, *set);
    room.propBytes = bytes;
    ToMembers(room, out, nullptr);
    MarkListed(room);
}

// Also works outside a room, where the table is kept but nobody is told. Entering a room later
// replaces it with the table sent along with the join.
void MultiplayerServer::SetPlayerProperties(Peer& peer, const Json& m) {
    const Json* set;
    std::string why;
    if (!GetObject(m, "set", set, why)) return Refuse(peer, "playerProps", why);
    size_t bytes = 0;
    if (!FitsCaps(peer.props, peer.propBytes, *set, bytes, why)) return DenyChange(peer, "playerProps", why);
    Merge(peer.props, *set);
    peer.propBytes = bytes;
    if (peer.room)
        ToMembers(*peer.room, Json{{"op", "playerProps"}, {"actor", peer.actor}, {"set", *set}}, nullptr);
}

void MultiplayerServer::SetNickName(Peer& peer, const Json& m) {
    std::string why;
    if (!GetText(m, "nick", peer.nick, why)) return Refuse(peer, "nick", why);
    if (peer.room)
        ToMembers(*peer.room, Json{{"op", "nick"}, {"actor", peer.actor}, {"nick", peer.nick}}, nullptr);
}

// Only the room's master client may close the connection of another member of its room.
void MultiplayerServer::CloseConnection(Peer& peer, const Json& m) {
    // Each failed check is answered with "denied", since the master client acts on what it
    // believes about the room, and the member may have left in the meantime.
    int64_t actor;
    std::string why;
    if (!GetInt(m, "actor", actor, why)) return DenyChange(peer, "close", why);
    if (!peer.room) return DenyChange(peer, "close", "the peer is in no room");
    Room& room = *peer.room;
    if (room.master != peer.actor) return DenyChange(peer, "close", "only the master client closes connections");
    if (actor == peer.actor) return DenyChange(peer, "close", "the master client cannot close its own");
    auto target = std::find_if(room.members.begin(), room.members.end(),
                               [&](const Peer* member) { return member->actor == actor; });
    if (target == room.members.end())
        return DenyChange(peer, "close", "no member " + std::to_string(actor) + " in the room");
    Peer& closed = **target;
    // Sent before the removal. The closed member is no longer among the members when "gone" goes
    // out, so this is what it hears.
    Send(closed, Json{{"op", "closed"}, {"by", peer.actor}});
    closed.closing = true;
    // The peer leaves the room at once, but its entry stays until the transport reports the
    // disconnect. Until then the closing flag keeps its messages from being served.
    RemoveFromRoom(closed, false);
    if (closed.lobby) {
        closed.lobby->peers.erase(closed.id);
        closed.lobby = nullptr;
    }
    // The transport sends what is queued before it ends the connection.
    transport_.Disconnect(closed.id);
}

// Passes a call or an event on without keeping it, so later joiners do not get it. A call goes to
// everyone but the sender, while an event names its receivers.
void MultiplayerServer::Relay(Peer& peer, const std::string& op, const Json& m) {
    std::string why;
    if (!peer.room) return Refuse(peer, op, "the peer is in no room");
    Room& room = *peer.room;
    if (op == "rpc") {
        int64_t view;
        std::string method;
        const Json* args;
        if (!GetInt(m, "view", view, why) || !GetText(m, "method", method, why) ||
            !GetArray(m, "args", args, why))
            return Refuse(peer, op, why);
        ToMembers(
            room,
            Json{{"op", "rpc"}, {"from", peer.actor}, {"view", view}, {"method", method}, {"args", *args}},
            &peer);
        return;
    }
    int64_t code, to;
    if (!GetInt(m, "code", code, why) || !GetInt(m, "to", to, why)) return Refuse(peer, op, why);
    if (code < 0 || code > kMaxEventCode) return Refuse(peer, op, "event code " + std::to_string(code));
    auto data = m.find("data");
    Json out{
        {"op", "event"}, {"from", peer.actor}, {"code", code}, {"data", data == m.end() ? Json() : *data}};
    // An event is sent reliably unless "rel" is a boolean false; a missing or differently typed
    // field changes nothing.
    bool reliable = true;
    if (auto r = m.find("rel"); r != m.end() && r->is_boolean()) reliable = r->get<bool>();
    Delivery delivery = reliable ? Delivery::Reliable : Delivery::Unreliable;
    // 0 reaches all but the sender, 1 includes the sender, and 2 reaches only the master client,
    // which may be the sender itself.
    switch (to) {
        case 0:
            ToMembers(room, out, &peer, delivery);
            break;
        case 1:
            ToMembers(room, out, nullptr, delivery);
            break;
        case 2:
            for (Peer* p : room.members)
                if (p->actor == room.master) Send(*p, out, delivery);
            break;
        default:
            Refuse(peer, op, "no receiver group " + std::to_string(to));
    }
}

// Forwards the state of the views the sender owns. Each entry is judged on its own: one bad entry
// is refused and skipped while the rest still go out.
void MultiplayerServer::Stream(Peer& peer, const Json& m, Delivery delivery) {
    const Json* views;
    std::string why;
    if (!peer.room) return Refuse(peer, "stream", "the peer is in no room");
    if (!GetArray(m, "views", views, why)) return Refuse(peer, "stream", why);
    Room& room = *peer.room;
    Json kept = Json::array();
    for (const Json& entry : *views) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() || !entry[1].is_array()) {
            Refuse(peer, "stream", "an entry that is not [view id, items]");
            continue;
        }
        int64_t id = entry[0].get<int64_t>();
        // A view's owner is the actor its id names; scene views (actor 0) belong to the master client.
        int64_t owner = id / kViewIdsPerActor;
        // The sign is tested separately because division rounds towards zero: -5 / 1000 is 0 and
        // would pass for a scene view. For the sender with actor number 2, 2001 passes and 1001
        // does not.
        if (id <= 0 || (owner == 0 ? peer.actor != room.master : owner != peer.actor)) {
            Refuse(peer, "stream", "view " + std::to_string(id) + " is not the sender's");
            continue;
        }
        kept.push_back(entry);
    }
    if (kept.empty()) return;
    ToMembers(room, Json{{"op", "stream"}, {"from", peer.actor}, {"views", std::move(kept)}}, &peer,
              delivery);
}

// The name is stored as well as sent, so that a player who joins later learns it on entering. The
// sender is left out of the message.
void MultiplayerServer::Level(Peer& peer, const Json& m) {
    std::string name, why;
    if (!peer.room) return Refuse(peer, "level", "the peer is in no room");
    if (!GetText(m, "name", name, why)) return Refuse(peer, "level", why);
    if (peer.actor != peer.room->master)
        return Refuse(peer, "level", "only the master client loads levels for all");
    peer.room->level = name;
    ToMembers(*peer.room, Json{{"op", "level"}, {"from", peer.actor}, {"name", name}}, &peer);
}

// Only stores the counter and tells nobody; others get it when they join or when a member leaves.
void MultiplayerServer::SceneViewIds(Peer& peer, const Json& m) {
    int64_t next;
    std::string why;
    if (!peer.room) return Refuse(peer, "sceneId", "the peer is in no room");
    if (!GetInt(m, "next", next, why)) return Refuse(peer, "sceneId", why);
    if (peer.actor != peer.room->master)
        return Refuse(peer, "sceneId", "only the master client allocates scene views");
    peer.room->sceneViewId = next;
}

// Answers in the order asked, with one entry for each id, and looks only within the peer's realm.
// One id of the wrong type refuses the whole request.
void MultiplayerServer::FindFriends(Peer& peer, const Json& m) {
    const Json* users;
    std::string why;
    if (!GetArray(m, "users", users, why)) return Refuse(peer, "friends", why);
    if (users->size() > kMaxFriendQuery)
        return Refuse(peer, "friends", std::to_string(users->size()) + " user ids");
    Json list = Json::array();
    for (const Json& user : *users) {
        if (!user.is_string()) return Refuse(peer, "friends", "a user id that is not a text");
        const std::string& id = user.get_ref<const std::string&>();
        const Peer* found = nullptr;
        for (const auto& [pid, other] : peers_)
            if (other->ready && other->realm == peer.realm && !id.empty() && other->user == id) {
                found = other.get();
                // A user may be connected more than once. The search goes on until it meets a
                // connection that is in a room, so that one is preferred to an idle one.
                if (found->room) break;
            }
        list.push_back(Json{{"user", id},
                            {"online", found != nullptr},
                            {"room", found && found->room ? found->room->name : std::string()}});
    }
    Send(peer, Json{{"op", "friends"}, {"list", std::move(list)}});
}

// To be called after each change that a room list shows: members, flags or listed properties.
void MultiplayerServer::MarkListed(Room& room) {
    LobbyOf(*room.realm, room.lobby).dirty = true;
}

// Sends each changed default lobby's list to the peers waiting in it. The flag is cleared for the
// other lobbies as well, since filtered ones are not pushed to and newcomers get the current list
// on joining.
void MultiplayerServer::PushRoomLists() {
    for (auto& [key, realm] : realms_)
        for (auto& [name, lobby] : realm->lobbies) {
            if (!lobby->dirty) continue;
            lobby->dirty = false;
            if (lobby->key.type != LobbyType::Default || lobby->peers.empty()) continue;
            Json list = RoomListJson(*lobby);
            for (PeerId id : lobby->peers)
                if (auto it = peers_.find(id); it != peers_.end()) Send(*it->second, list);
        }
}

// Encodes into the shared buffer and sends it at once; the next message overwrites the buffer.
void MultiplayerServer::Send(const Peer& peer, const Json& message, Delivery delivery) {
    Encode(message, buffer_);
    SendBytes(peer, delivery);
}

void MultiplayerServer::SendBytes(const Peer& peer, Delivery delivery) {
    ++stats_.messagesOut;
    transport_.Send(peer.id, buffer_, delivery);
}

// Encodes once for all receivers, so nothing in the loop may write to the shared buffer. A null
// "except" leaves nobody out.
void MultiplayerServer::ToMembers(const Room& room, const Json& message, const Peer* except,
                                  Delivery delivery) {
    Encode(message, buffer_);
    for (const Peer* p : room.members)
        if (p != except) SendBytes(*p, delivery);
}

}  // namespace platform::net
