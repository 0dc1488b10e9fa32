#include "platform/chat/ChatServer.h"

#include <algorithm>

#include "platform/chat/ChatProtocol.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/Protocol.h"

namespace platform::chat {

struct ChatServer::Peer {
    net::PeerId id = 0;
    bool ready = false;
    Realm* realm = nullptr;
    std::string realmKey;
    std::string user;
    std::string region;
    int status = ChatUserStatus::Online;
    bool hasStatusMessage = false;
    std::string statusMessage;
    std::set<std::string> channels;
    std::set<std::string> friends;
};

struct ChatServer::Realm {
    std::map<std::string, Peer*> users;
    // Subscribers in the order they subscribed.
    std::map<std::string, std::vector<Peer*>> channels;
    // For each user id, the peers that registered it as a friend.
    std::map<std::string, std::set<net::PeerId>> watchers;

    bool Empty() const { return users.empty() && channels.empty() && watchers.empty(); }
};

ChatServer::ChatServer(net::ServerTransport& transport) : transport_(transport) {}

ChatServer::~ChatServer() = default;

void ChatServer::Service() {
    net::TransportEvent event;
    while (transport_.Poll(event)) {
        switch (event.kind) {
            case net::TransportEvent::Kind::Connected: {
                auto peer = std::make_unique<Peer>();
                peer->id = event.peer;
                peers_[event.peer] = std::move(peer);
                break;
            }
            case net::TransportEvent::Kind::Received:
                OnReceived(event.peer, event.data);
                break;
            case net::TransportEvent::Kind::Disconnected:
                OnDisconnected(event.peer);
                break;
        }
    }
    transport_.Flush();
}

void ChatServer::OnReceived(net::PeerId id, std::span<const uint8_t> data) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    ++stats_.messagesIn;
    auto message = net::Decode(data);
    if (!message) {
        Refuse(peer, "a message", message.error());
        return;
    }
    const std::string op = (*message)["op"].get<std::string>();
    if (!peer.ready && op != "hello") {
        Refuse(peer, "a request", "the peer has not said hello");
        return;
    }
    Handle(peer, op, *message);
}

void ChatServer::OnDisconnected(net::PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Detach(*it->second, true);
    peers_.erase(it);
}

void ChatServer::Handle(Peer& peer, const std::string& op, const Json& m) {
    if (op == "hello")
        Hello(peer, m);
    else if (op == "subscribe")
        Subscribe(peer, m);
    else if (op == "unsubscribe")
        Unsubscribe(peer, m);
    else if (op == "publish")
        Publish(peer, m);
    else if (op == "private")
        Private(peer, m);
    else if (op == "status")
        SetStatus(peer, m);
    else if (op == "friends")
        AddFriends(peer, m);
    else
        Refuse(peer, "a request", "unknown request");
}

void ChatServer::Refuse(Peer& peer, const std::string& request, const std::string& why) {
    ++stats_.refused;
    Log::Warning("Chat service: refused " + request + " from peer " + std::to_string(peer.id) + ": " + why);
    if (peer.ready) Send(peer, Json{{"op", "error"}, {"request", request}, {"msg", why}});
}

void ChatServer::Hello(Peer& peer, const Json& m) {
    std::string app, version, region, user, why;
    int code = ChatErrorCode::InvalidApplication;
    bool ok = !peer.ready || (why = "hello was said already", false);
    ok = ok && ReadText(m, "app", app, why) && CheckText(app, kMaxIdBytes, "the application id", why) &&
         ReadText(m, "ver", version, why) &&
         CheckText(version, kMaxIdBytes, "the application version", why) &&
         ReadText(m, "region", region, why) &&
         (region.empty() || CheckText(region, kMaxIdBytes, "the region", why));
    if (ok) {
        code = ChatErrorCode::InvalidUser;
        ok = ReadText(m, "user", user, why) && CheckText(user, kMaxIdBytes, "the user id", why);
    }
    if (!ok) {
        if (peer.ready) {
            Refuse(peer, "hello", why);
            return;
        }
        ++stats_.refused;
        Log::Warning("Chat service: refused the connection of peer " + std::to_string(peer.id) + ": " + why);
        Send(peer, Json{{"op", "refused"}, {"code", code}, {"msg", why}});
        net::PeerId id = peer.id;
        peers_.erase(id);
        transport_.Disconnect(id);
        return;
    }

    std::string key = app + '\n' + version;
    bool wasOnline = false;
    if (auto found = realms_.find(key); found != realms_.end()) {
        if (auto old = found->second->users.find(user); old != found->second->users.end()) {
            Peer& previous = *old->second;
            wasOnline = previous.status == ChatUserStatus::Online && !previous.hasStatusMessage;
            Send(previous, Json{{"op", "refused"},
                                {"code", ChatErrorCode::Replaced},
                                {"msg", "the user id connected again"}});
            Detach(previous, false);  // may drop the realm when it empties
            net::PeerId previousId = previous.id;
            peers_.erase(previousId);
            transport_.Disconnect(previousId);
        }
    }
    auto& realm = realms_[key];
    if (!realm) realm = std::make_unique<Realm>();
    peer.ready = true;
    peer.realm = realm.get();
    peer.realmKey = key;
    peer.user = user;
    peer.region = region;
    realm->users[user] = &peer;
    Send(peer, Json{{"op", "welcome"}, {"user", user}});
    if (!wasOnline) TellWatchers(peer, peer.status);
}

void ChatServer::Subscribe(Peer& peer, const Json& m) {
    std::vector<std::string> names;
    std::string why;
    if (!ReadTextList(m, "channels", kMaxChannelsPerRequest, names, why)) {
        Refuse(peer, "subscribe", why);
        return;
    }
    Json results = Json::array();
    for (const auto& name : names) {
        bool ok = CheckChannelName(name, why);
        if (ok && !peer.channels.count(name)) {
            if (peer.channels.size() >= kMaxSubscriptions) {
                ok = false;
                why = "more than " + std::to_string(kMaxSubscriptions) + " channels";
            } else {
                peer.channels.insert(name);
                peer.realm->channels[name].push_back(&peer);
            }
        }
        if (!ok) {
            ++stats_.refused;
            Log::Warning("Chat service: refused a channel of peer " + std::to_string(peer.id) + ": " + why);
        }
        results.push_back(ok);
    }
    Send(peer, Json{{"op", "subscribed"}, {"channels", names}, {"results", std::move(results)}});
}

void ChatServer::Unsubscribe(Peer& peer, const Json& m) {
    std::vector<std::string> names;
    std::string why;
    if (!ReadTextList(m, "channels", kMaxChannelsPerRequest, names, why)) {
        Refuse(peer, "unsubscribe", why);
        return;
    }
    for (const auto& name : names) {
        if (!peer.channels.erase(name)) continue;
        auto it = peer.realm->channels.find(name);
        if (it == peer.realm->channels.end()) continue;
        std::erase(it->second, &peer);
        if (it->second.empty()) peer.realm->channels.erase(it);
    }
    Send(peer, Json{{"op", "unsubscribed"}, {"channels", names}});
}

void ChatServer::Publish(Peer& peer, const Json& m) {
    std::string channel, message, why;
    if (!ReadText(m, "channel", channel, why) || !ReadText(m, "msg", message, why) ||
        !CheckMessage(message, kMaxMessageBytes, why)) {
        Refuse(peer, "publish", why);
        return;
    }
    auto it = peer.realm->channels.find(channel);
    if (!peer.channels.count(channel) || it == peer.realm->channels.end()) {
        Refuse(peer, "publish", "not subscribed to the channel");
        return;
    }
    net::Encode(Json{{"op", "line"}, {"channel", channel}, {"sender", peer.user}, {"msg", message}}, buffer_);
    for (const Peer* subscriber : it->second) {
        SendEncoded(*subscriber);
        ++stats_.linesDelivered;
    }
}

void ChatServer::Private(Peer& peer, const Json& m) {
    std::string target, message, why;
    if (!ReadText(m, "to", target, why) || !CheckText(target, kMaxIdBytes, "the target user id", why) ||
        !ReadText(m, "msg", message, why) || !CheckMessage(message, kMaxMessageBytes, why)) {
        Refuse(peer, "private", why);
        return;
    }
    net::Encode(Json{{"op", "private"}, {"sender", peer.user}, {"to", target}, {"msg", message}}, buffer_);
    SendEncoded(peer);
    auto it = peer.realm->users.find(target);
    if (it != peer.realm->users.end() && it->second != &peer) SendEncoded(*it->second);
}

void ChatServer::SetStatus(Peer& peer, const Json& m) {
    auto status = m.find("status");
    if (status == m.end() || !status->is_number_integer() ||
        status->get<int64_t>() < ChatUserStatus::Offline ||
        status->get<int64_t>() > ChatUserStatus::Playing) {
        Refuse(peer, "status", "the status is not an integer from 0 to 6");
        return;
    }
    std::string message, why;
    auto text = m.find("msg");
    bool hasMessage = text != m.end() && !text->is_null();
    if (hasMessage &&
        (!ReadText(m, "msg", message, why) || !CheckMessage(message, kMaxStatusMessageBytes, why))) {
        Refuse(peer, "status", why);
        return;
    }
    peer.status = status->get<int>();
    peer.hasStatusMessage = hasMessage;
    peer.statusMessage = std::move(message);
    TellWatchers(peer, peer.status);
}

void ChatServer::AddFriends(Peer& peer, const Json& m) {
    std::vector<std::string> users;
    std::string why;
    if (!ReadTextList(m, "users", kMaxFriends, users, why)) {
        Refuse(peer, "friends", why);
        return;
    }
    for (const auto& user : users) {
        if (!CheckText(user, kMaxIdBytes, "a friend's user id", why)) {
            Refuse(peer, "friends", why);
            continue;
        }
        if (!peer.friends.count(user)) {
            if (peer.friends.size() >= kMaxFriends) {
                Refuse(peer, "friends", "more than " + std::to_string(kMaxFriends) + " friends");
                break;
            }
            peer.friends.insert(user);
            peer.realm->watchers[user].insert(peer.id);
        }
        auto online = peer.realm->users.find(user);
        const Peer* other = online == peer.realm->users.end() ? nullptr : online->second;
        Send(peer, StatusJson(user, other ? other->status : ChatUserStatus::Offline, other));
    }
}

void ChatServer::Detach(Peer& peer, bool offline) {
    Realm* realm = peer.realm;
    if (!realm) return;
    for (const auto& name : peer.channels) {
        auto it = realm->channels.find(name);
        if (it == realm->channels.end()) continue;
        std::erase(it->second, &peer);
        if (it->second.empty()) realm->channels.erase(it);
    }
    peer.channels.clear();
    for (const auto& user : peer.friends) {
        auto it = realm->watchers.find(user);
        if (it == realm->watchers.end()) continue;
        it->second.erase(peer.id);
        if (it->second.empty()) realm->watchers.erase(it);
    }
    peer.friends.clear();
    auto self = realm->users.find(peer.user);
    if (self != realm->users.end() && self->second == &peer) {
        realm->users.erase(self);
        if (offline) TellWatchers(peer, ChatUserStatus::Offline);
    }
    peer.realm = nullptr;
    if (realm->Empty()) realms_.erase(peer.realmKey);
}

Json ChatServer::StatusJson(const std::string& user, int status, const Peer* from) const {
    Json m{{"op", "status"}, {"user", user}, {"status", status}};
    if (from && from->hasStatusMessage && status != ChatUserStatus::Offline) m["msg"] = from->statusMessage;
    return m;
}

void ChatServer::TellWatchers(const Peer& peer, int status) {
    if (!peer.realm) return;
    auto it = peer.realm->watchers.find(peer.user);
    if (it == peer.realm->watchers.end()) return;
    net::Encode(StatusJson(peer.user, status, &peer), buffer_);
    for (net::PeerId id : it->second) {
        auto watcher = peers_.find(id);
        if (watcher != peers_.end()) SendEncoded(*watcher->second);
    }
}

void ChatServer::Send(const Peer& peer, const Json& message) {
    net::Encode(message, buffer_);
    SendEncoded(peer);
}

void ChatServer::SendEncoded(const Peer& peer) {
    ++stats_.messagesOut;
    transport_.Send(peer.id, buffer_, net::Delivery::Reliable);
}

}  // namespace platform::chat
