#pragma once
// The realtime multiplayer service: applications (kept apart by id, version and region), lobbies of
// the default and the filtered kind, rooms with members, properties and a master client, and the
// relay of remote calls, events, view streams and level loads between a room's members; a room's master
// client may close another member's connection, and nobody else may. It runs on one thread, over any
// transport; every message it cannot read or may not accept is logged and dropped.
// Peers are not trusted: a user id is taken only with a credential the game server issued for it
// (platform/core/ServiceToken.h; a peer may also come without one), a peer that does not say hello in
// time is dropped, one network address holds a bounded number of peers, each player's and each room's
// properties are capped (a change past a cap is answered with a "denied" message and not applied),
// refusal warnings are rate-limited per peer, and a failure while serving one peer drops that peer,
// not the service.
//
//   LocalNetwork network;
//   auto transport = network.Listen("local:relay");
//   MultiplayerServer server(*transport);
//   server.Service();        // each step: handle what arrived, push the changed room lists
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/AddressSlots.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/Transport.h"

namespace platform::net {

class MultiplayerServer {
public:
    struct Options {
        uint32_t randomSeed = 1;
        // Caps on one player's and on one room's properties: the number of keys and the encoded bytes
        // of keys and values together.
        size_t maxPropertyKeys = 256;
        size_t maxPropertyBytes = 32 * 1024;
        // Refusal warnings logged per peer in each window; the rest are counted and the count logged
        // when the window ends or the peer goes.
        int warningsPerWindow = 20;
        double warningWindowSeconds = 10;
        // Seconds on a steady clock; empty: the system's steady clock.
        std::function<double()> clock{};
        // Checks the credential that comes with a user id; empty: only peers without a user id are taken.
        std::string tokenSecret{};
        // Seconds since 1970, the time credentials expire in; empty: the system clock.
        std::function<int64_t()> unixClock{};
        // Seconds a new peer has to say hello, and the peers one address may hold.
        double helloSeconds = 10;
        size_t peersPerAddress = 16;
    };
    struct Stats {
        uint64_t messagesIn = 0;
        uint64_t messagesOut = 0;
        uint64_t refused = 0;
        uint64_t warningsHeld = 0;  // refusals counted but not logged one by one
        uint64_t peersDropped = 0;  // peers dropped after a failure while serving them
    };

    explicit MultiplayerServer(ServerTransport& transport);
    MultiplayerServer(ServerTransport& transport, Options options);
    ~MultiplayerServer();
    MultiplayerServer(const MultiplayerServer&) = delete;
    MultiplayerServer& operator=(const MultiplayerServer&) = delete;

    // Handles every pending transport event, then sends the room lists that changed.
    void Service();

    const Stats& GetStats() const { return stats_; }
    size_t RoomCount() const;
    size_t PeerCount() const { return peers_.size(); }

private:
    struct Peer;
    struct Room;
    struct Lobby;
    struct Realm;

    void OnConnected(PeerId id, const std::string& from);
    void DropSilentPeers(double now);
    void OnReceived(PeerId id, std::span<const uint8_t> data);
    void OnDisconnected(PeerId id);
    void Handle(Peer& peer, const std::string& op, const Json& m);
    void Refuse(Peer& peer, const std::string& op, const std::string& why);
    void DenyChange(Peer& peer, const std::string& op, const std::string& why);
    bool FitsCaps(const Json& props, size_t bytes, const Json& changes, size_t& newBytes, std::string& why);
    void Serve(PeerId id, std::span<const uint8_t> data);
    void Drop(PeerId id, const std::string& why);
    void FlushHeldWarnings(Peer& peer);
    double Now() const;

    void Hello(Peer& peer, const Json& m);
    void JoinLobby(Peer& peer, const Json& m);
    void LeaveLobby(Peer& peer);
    void CreateOrJoin(Peer& peer, const std::string& op, const Json& m);
    void JoinRandom(Peer& peer, const Json& m);
    void RoomList(Peer& peer, const Json& m);
    void Leave(Peer& peer);
    void SetRoomProperties(Peer& peer, const Json& m);
    void SetPlayerProperties(Peer& peer, const Json& m);
    void SetNickName(Peer& peer, const Json& m);
    void Relay(Peer& peer, const std::string& op, const Json& m);
    void Stream(Peer& peer, const Json& m, Delivery delivery);
    void Level(Peer& peer, const Json& m);
    void SceneViewIds(Peer& peer, const Json& m);
    void FindFriends(Peer& peer, const Json& m);
    void CloseConnection(Peer& peer, const Json& m);

    Lobby& LobbyOf(Realm& realm, const LobbyRef& key);
    Room* CreateRoom(Peer& peer, Realm& realm, const std::string& name, const RoomOptions& options,
                     const LobbyRef& lobby);
    void Enter(Peer& peer, Room& room, bool created, const Json& playerProps);
    void RemoveFromRoom(Peer& peer, bool tellPeer);
    void Failed(Peer& peer, const std::string& request, int code, const std::string& why);
    std::string NewRoomName(Realm& realm);
    Json PlayerJson(const Peer& peer) const;
    Json RoomListJson(const Lobby& lobby) const;
    void MarkListed(Room& room);
    void PushRoomLists();

    void Send(const Peer& peer, const Json& message, Delivery delivery = Delivery::Reliable);
    void SendBytes(const Peer& peer, Delivery delivery);
    void ToMembers(const Room& room, const Json& message, const Peer* except,
                   Delivery delivery = Delivery::Reliable);

    ServerTransport& transport_;
    Options options_;
    Stats stats_;
    std::mt19937 random_;
    std::map<PeerId, std::unique_ptr<Peer>> peers_;
    // Peers held per network address; refusals of full addresses logged a bounded number of times.
    AddressSlots addressSlots_;
    // Peers waiting for their hello, by deadline (the deadlines come in order).
    std::deque<std::pair<double, PeerId>> awaitingHello_;
    std::map<std::string, std::unique_ptr<Realm>> realms_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> sizing_;
};

}  // namespace platform::net
