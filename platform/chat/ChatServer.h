#pragma once
// The realtime chat service: applications kept apart by id and version; per connection a user id
// (a second connection with the same id replaces the first), public channels with their subscribers,
// private messages between user ids, and presence reports to the users that registered a friend. It
// runs on one thread over any transport; every message it cannot read or may not accept is logged
// and dropped, and the peer told where it asked for something.
// Peers are not trusted: a user id is taken only with a credential the game server issued for it
// (platform/core/ServiceToken.h), a connection that says no hello in time is closed, one network
// address holds a bounded number of connections, each connection's lines are rate-limited, and
// refusal warnings are rate-limited per peer.
//
//   LocalNetwork network;
//   auto transport = network.Listen("local:chat");
//   ChatServer server(*transport, {.tokenSecret = secret});
//   server.Service();        // each step: handle what arrived, send the answers
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/AddressSlots.h"
#include "platform/multiplayer/Transport.h"

namespace platform::chat {

class ChatServer {
public:
    struct Options {
        // Checks the credential that comes with each user id; empty: no user id is accepted.
        std::string tokenSecret{};
        // Seconds a new connection has to say hello, and the connections one address may hold.
        double helloSeconds = 10;
        size_t connectionsPerAddress = 16;
        // Lines (public and private) of one connection: a burst of this many, then one per
        // `secondsPerLine`; the rest are refused with the reason.
        int lineBurst = 10;
        double secondsPerLine = 1;
        // Refusal warnings logged per peer in each window; the rest are counted and the count logged
        // when the window ends or the peer goes.
        int warningsPerWindow = 20;
        double warningWindowSeconds = 10;
        // Seconds on a steady clock; empty: the system's steady clock.
        std::function<double()> clock{};
        // Seconds since 1970, the time credentials expire in; empty: the system clock.
        std::function<int64_t()> unixClock{};
    };
    struct Stats {
        uint64_t messagesIn = 0;
        uint64_t messagesOut = 0;
        uint64_t refused = 0;
        uint64_t linesDelivered = 0;  // public lines, counted once per subscriber reached
        uint64_t warningsHeld = 0;    // refusals counted but not logged one by one
    };

    explicit ChatServer(net::ServerTransport& transport);
    ChatServer(net::ServerTransport& transport, Options options);
    ~ChatServer();
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    // Handles every pending transport event and pushes the answers out.
    void Service();

    const Stats& GetStats() const { return stats_; }
    size_t PeerCount() const { return peers_.size(); }

private:
    struct Peer;
    struct Realm;

    void OnConnected(net::PeerId id, const std::string& from);
    void OnReceived(net::PeerId id, std::span<const uint8_t> data);
    void OnDisconnected(net::PeerId id);
    // Refuses the connection with a reason, closes it and forgets the peer.
    void Close(Peer& peer, int code, const std::string& why);
    void Forget(net::PeerId id);
    void CloseSilentPeers(double now);
    bool TakeLine(Peer& peer);
    void Warn(Peer& peer, const std::string& text);
    void FlushHeldWarnings(Peer& peer);
    double Now() const;
    void Handle(Peer& peer, const std::string& op, const Json& m);
    void Refuse(Peer& peer, const std::string& request, const std::string& why);

    void Hello(Peer& peer, const Json& m);
    void Subscribe(Peer& peer, const Json& m);
    void Unsubscribe(Peer& peer, const Json& m);
    void Publish(Peer& peer, const Json& m);
    void Private(Peer& peer, const Json& m);
    void SetStatus(Peer& peer, const Json& m);
    void AddFriends(Peer& peer, const Json& m);

    // Takes the peer out of its realm; with `offline`, its watchers hear status 0.
    void Detach(Peer& peer, bool offline);
    void TellWatchers(const Peer& peer, int status);
    Json StatusJson(const std::string& user, int status, const Peer* from) const;

    void Send(const Peer& peer, const Json& message);
    void SendEncoded(const Peer& peer);

    net::ServerTransport& transport_;
    Options options_;
    Stats stats_;
    std::map<net::PeerId, std::unique_ptr<Peer>> peers_;
    // Connections held per network address; refusals of full addresses logged like a peer's refusals.
    net::AddressSlots addressSlots_;
    // Connections waiting for their hello, by deadline (the deadlines come in order).
    std::deque<std::pair<double, net::PeerId>> awaitingHello_;
    std::map<std::string, std::unique_ptr<Realm>> realms_;
    std::vector<uint8_t> buffer_;
};

}  // namespace platform::chat
