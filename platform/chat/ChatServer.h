#pragma once
// The realtime chat service: applications kept apart by id and version; per connection a user id
// (a second connection with the same id replaces the first), public channels with their subscribers,
// private messages between user ids, and presence reports to the users that registered a friend. It
// runs on one thread over any transport; every message it cannot read or may not accept is logged
// and dropped, and the peer told where it asked for something.
//
//   LocalNetwork network;
//   auto transport = network.Listen("local:chat");
//   ChatServer server(*transport);
//   server.Service();        // each step: handle what arrived, send the answers
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/Transport.h"

namespace platform::chat {

class ChatServer {
public:
    struct Stats {
        uint64_t messagesIn = 0;
        uint64_t messagesOut = 0;
        uint64_t refused = 0;
        uint64_t linesDelivered = 0;  // public lines, counted once per subscriber reached
    };

    explicit ChatServer(net::ServerTransport& transport);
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

    void OnReceived(net::PeerId id, std::span<const uint8_t> data);
    void OnDisconnected(net::PeerId id);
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
    Stats stats_;
    std::map<net::PeerId, std::unique_ptr<Peer>> peers_;
    std::map<std::string, std::unique_ptr<Realm>> realms_;
    std::vector<uint8_t> buffer_;
};

}  // namespace platform::chat
