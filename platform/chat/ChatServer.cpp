/*
 * Relays chat between connections from one polled loop: Service drains the transport, hands each
 * decoded message to the handler its "op" names, then closes connections late with their hello and
 * flushes the answers. A connection starts as a bare Peer and enters a Realm in Hello; the other
 * request handlers run only after that, so they use peer.realm unchecked. peers_ owns the peers
 * while realms keep raw pointers to them, so Detach has to run before Forget destroys one.
 * Outgoing messages share buffer_, which holds an encoded message only until the next encode.
 */
#include "platform/chat/ChatServer.h"

#include <algorithm>
#include <chrono>

#include "platform/chat/ChatProtocol.h"
#include "platform/core/Log.h"
#include "platform/core/ServiceToken.h"
#include "platform/multiplayer/Protocol.h"

namespace platform::chat {

// `realm` is null until a hello is accepted and again after Detach. `channels` and `friends`
// mirror this peer's entries in the realm: Detach walks only these two sets, so an entry missing
// here would leave a stale pointer or id behind.
struct ChatServer::Peer {
    net::PeerId id = 0;
    std::string from;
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
    // Lines it may still send now, as of `lineStamp`.
    double lineAllowance = 0;
    double lineStamp = 0;
    // Refusal warnings: the window's start, how many were logged in it and how many were held back.
    double warningWindow = -std::numeric_limits<double>::infinity();
    int warningsLogged = 0;
    uint64_t warningsHeld = 0;
};

// Holds the peers of one application and version, without owning them. Channel and watcher entries
// are erased once their lists are empty; otherwise Empty() would stay false and Detach could not
// drop the realm.
struct ChatServer::Realm {
    std::map<std::string, Peer*> users;
    // Subscribers in the order they subscribed.
    std::map<std::string, std::vector<Peer*>> channels;
    // For each user id, the peers that registered it as a friend.
    std::map<std::string, std::set<net::PeerId>> watchers;

    bool Empty() const { return users.empty() && channels.empty() && watchers.empty(); }
};

ChatServer::ChatServer(net::ServerTransport& transport) : ChatServer(transport, Options{}) {}

// addressSlots_ reads the member options_, not the parameter, which has been moved from by then.
// This relies on options_ being declared before addressSlots_ in the class.
ChatServer::ChatServer(net::ServerTransport& transport, Options options)
    : transport_(transport),
      options_(std::move(options)),
      addressSlots_("Chat service", "connections",
                    {options_.connectionsPerAddress, options_.warningsPerWindow, options_.warningWindowSeconds}) {}

// Defined here because destroying the unique_ptr members needs the complete Peer and Realm types.
ChatServer::~ChatServer() = default;

double ChatServer::Now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ChatServer::Service() {
    net::TransportEvent event;
    while (transport_.Poll(event)) {
        switch (event.kind) {
            case net::TransportEvent::Kind::Connected:
                OnConnected(event.peer, event.from);
                break;
            case net::TransportEvent::Kind::Received:
                OnReceived(event.peer, event.data);
                break;
            case net::TransportEvent::Kind::Disconnected:
                OnDisconnected(event.peer);
                break;
        }
    }
    // Silent peers are judged after the events, so a hello that arrives in the same step as its
    // deadline still counts.
    const double now = Now();
    CloseSilentPeers(now);
    // Reports the held count of a peer that has gone quiet; otherwise it would wait for that
    // peer's next warning or its departure. The loop erases nothing from peers_, unlike
    // CloseSilentPeers, which is done by now.
    for (auto& [id, peer] : peers_)
        if (peer->warningsHeld > 0 && now - peer->warningWindow >= options_.warningWindowSeconds)
            FlushHeldWarnings(*peer);
    addressSlots_.FlushHeld(now);
    transport_.Flush();
}

// The address slot is taken before a Peer exists. A refused connection never enters peers_, so its
// later events are ignored and no slot is released for it; an accepted one gives its slot back in
// Forget.
void ChatServer::OnConnected(net::PeerId id, const std::string& from) {
    const std::string refusal = "refused the connection of peer " + std::to_string(id);
    if (const auto taken = addressSlots_.Take(from, Now(), refusal); taken != net::AddressSlots::Taken::Yes) {
        ++stats_.refused;
        if (taken == net::AddressSlots::Taken::RefusedUnlogged) ++stats_.warningsHeld;
        net::Encode(Json{{"op", "refused"},
                         {"code", ChatErrorCode::InvalidRequest},
                         {"msg", "too many connections from one address"}},
                    buffer_);
        ++stats_.messagesOut;
        transport_.Send(id, buffer_, net::Delivery::Reliable);
        transport_.Disconnect(id);
        return;
    }
    auto peer = std::make_unique<Peer>();
    peer->id = id;
    peer->from = from;
    const double now = Now();
    peer->lineAllowance = options_.lineBurst;
    peer->lineStamp = now;
    peers_[id] = std::move(peer);
    // The same helloSeconds is added each time to a clock that does not run backwards, so the
    // queue stays sorted and only its front needs checking. The entry stays queued even when the
    // hello comes.
    awaitingHello_.emplace_back(now + options_.helloSeconds, id);
}

// A peer that connects at 0 with helloSeconds 5 is closed by the first step whose time is 5 or
// more. Entries of peers already ready or gone are simply discarded when they come due.
void ChatServer::CloseSilentPeers(double now) {
    while (!awaitingHello_.empty() && awaitingHello_.front().first <= now) {
        const net::PeerId id = awaitingHello_.front().second;
        awaitingHello_.pop_front();
        auto it = peers_.find(id);
        if (it == peers_.end() || it->second->ready) continue;
        Close(*it->second, ChatErrorCode::InvalidRequest, "no hello in time");
    }
}

// Destroys the Peer, so references to it dangle afterwards. An unknown id does nothing, which
// keeps one connection from releasing its address slot twice.
void ChatServer::Forget(net::PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    addressSlots_.Release(it->second->from);
    peers_.erase(it);
}

void ChatServer::Close(Peer& peer, int code, const std::string& why) {
    ++stats_.refused;
    Warn(peer, "refused the connection of peer " + std::to_string(peer.id) + ": " + why);
    // The held count lives in the Peer and would be lost with it.
    FlushHeldWarnings(peer);
    Send(peer, Json{{"op", "refused"}, {"code", code}, {"msg", why}});
    Detach(peer, true);
    // Copied because Forget destroys `peer` before Disconnect needs the id.
    net::PeerId id = peer.id;
    Forget(id);
    transport_.Disconnect(id);
}

// Logs up to warningsPerWindow warnings per window and counts the rest. With 20 per 10 seconds, 25
// refusals at once give 20 log lines and 5 held.
void ChatServer::Warn(Peer& peer, const std::string& text) {
    const double now = Now();
    if (now - peer.warningWindow >= options_.warningWindowSeconds) {
        // Has to come before the window is set, since a flush resets the window start to minus
        // infinity.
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
    Log::Warning("Chat service: " + text);
}

// With nothing held it leaves the running window alone. After a report the window is reset, so the
// next warning opens a new one at once.
void ChatServer::FlushHeldWarnings(Peer& peer) {
    if (peer.warningsHeld == 0) return;
    Log::Warning("Chat service: " + std::to_string(peer.warningsHeld) + " more refusals from peer " +
                 std::to_string(peer.id) + " not logged one by one");
    peer.warningsHeld = 0;
    peer.warningsLogged = 0;
    peer.warningWindow = -std::numeric_limits<double>::infinity();
}

// Refills the allowance by elapsed time, up to lineBurst, then spends one. With a burst of 10 and
// 1 second per line, ten lines at once leave 0; half a second later 0.5 is too little, and after
// the full second the next line passes.
bool ChatServer::TakeLine(Peer& peer) {
    const double now = Now();
    if (options_.secondsPerLine > 0)
        peer.lineAllowance = std::min<double>(
            options_.lineBurst, peer.lineAllowance + (now - peer.lineStamp) / options_.secondsPerLine);
    // Moves on a refusal too: the time up to now is already in the allowance and would be counted
    // twice from the old stamp.
    peer.lineStamp = now;
    if (peer.lineAllowance < 1) return false;
    peer.lineAllowance -= 1;
    return true;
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
    // get throws on anything but a string, so this relies on net::Decode turning away messages
    // without a text "op".
    const std::string op = (*message)["op"].get<std::string>();
    if (!peer.ready && op != "hello") {
        Refuse(peer, "a request", "the peer has not said hello");
        return;
    }
    // A failed first hello destroys the peer in here, so nothing may use `peer` after this call.
    Handle(peer, op, *message);
}

// A peer the service closed itself is already out of peers_, so its event ends at the lookup.
void ChatServer::OnDisconnected(net::PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    FlushHeldWarnings(*it->second);
    Detach(*it->second, true);
    Forget(id);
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

// Turns down one request but keeps the connection, unlike Close. A peer that has not said hello
// gets no reply; its refusal is only counted and logged.
void ChatServer::Refuse(Peer& peer, const std::string& request, const std::string& why) {
    ++stats_.refused;
    Warn(peer, "refused " + request + " from peer " + std::to_string(peer.id) + ": " + why);
    if (peer.ready) Send(peer, Json{{"op", "error"}, {"request", request}, {"msg", why}});
}

void ChatServer::Hello(Peer& peer, const Json& m) {
    std::string app, version, region, user, token, why;
    int code = ChatErrorCode::InvalidApplication;
    // The comma expression sets the reason and yields false. The && chain then skips the remaining
    // checks, so the first failure's reason survives, and `code` still names the stage that
    // failed.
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
    if (ok && !peer.ready) {
        // Only the game server knows which account a player logged in: the id needs its credential.
        code = ChatErrorCode::InvalidCredential;
        auto given = m.find("token");
        if (given != m.end() && given->is_string()) token = given->get<std::string>();
        const int64_t now = options_.unixClock ? options_.unixClock() : UnixSeconds();
        ok = CheckServiceToken(options_.tokenSecret, user, token, now, why);
    }
    if (!ok) {
        // A repeated hello costs an error reply only; the peer keeps the identity it was accepted
        // with.
        if (peer.ready) {
            Refuse(peer, "hello", why);
            return;
        }
        Close(peer, code, why);
        return;
    }

    // The separator keeps pairs distinct: "ab" with "c" and "a" with "bc" would both join to "abc"
    // without it.
    std::string key = app + '\n' + version;
    bool wasOnline = false;
    if (auto found = realms_.find(key); found != realms_.end()) {
        // Reached only after the credential check, so a failed hello cannot push out the
        // connection that holds the id.
        if (auto old = found->second->users.find(user); old != found->second->users.end()) {
            Peer& previous = *old->second;
            // True when the old connection was in the state a new one starts in, online without a
            // message. Watchers then already know it and hear nothing; after Playing, for example,
            // they are told Online.
            wasOnline = previous.status == ChatUserStatus::Online && !previous.hasStatusMessage;
            Send(previous, Json{{"op", "refused"},
                                {"code", ChatErrorCode::Replaced},
                                {"msg", "replaced by a newer connection"}});
            Detach(previous, false);  // may drop the realm when it empties
            net::PeerId previousId = previous.id;
            Forget(previousId);
            transport_.Disconnect(previousId);
        }
    }
    // Looked up afresh, because the Detach above may have erased the realm `found` pointed to.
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

// Each name is judged by itself, and `results` lines up with `names`. A name already subscribed
// answers true without a second entry, so its lines are not delivered twice.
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
        // Warn instead of Refuse: the false in `results` already tells the peer, and Refuse would
        // send an error as well.
        if (!ok) {
            ++stats_.refused;
            Warn(peer, "refused a channel of peer " + std::to_string(peer.id) + ": " + why);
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
    // Names the peer does not hold are skipped without an error, yet the reply still lists them.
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
    // Taken after the other checks, so a malformed or misplaced line costs no allowance.
    if (!TakeLine(peer)) {
        Refuse(peer, "publish", "more lines than the service takes from one sender; wait a moment");
        return;
    }
    // Encoded once for all subscribers, the sender among them. Calling Send inside the loop would
    // overwrite buffer_.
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
    if (!TakeLine(peer)) {
        Refuse(peer, "private", "more lines than the service takes from one sender; wait a moment");
        return;
    }
    net::Encode(Json{{"op", "private"}, {"sender", peer.user}, {"to", target}, {"msg", message}}, buffer_);
    // The sender gets its line back whether or not the target is connected, and is not told which.
    // The check below keeps a message to oneself from arriving twice.
    SendEncoded(peer);
    auto it = peer.realm->users.find(target);
    if (it != peer.realm->users.end() && it->second != &peer) SendEncoded(*it->second);
}

void ChatServer::SetStatus(Peer& peer, const Json& m) {
    auto status = m.find("status");
    // Read as 64 bits so that 4294967298 is refused instead of shrinking to 2 as an int. Nothing
    // is stored until the message has passed too, so a refused request leaves the old status.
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

// A bad id skips only itself, while reaching the friend limit drops the rest of the list.
// Repeating a known friend uses no place and sends its status again.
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
            // Registered whether or not the user is connected, so a later hello under that id
            // reaches this peer.
            peer.realm->watchers[user].insert(peer.id);
        }
        auto online = peer.realm->users.find(user);
        const Peer* other = online == peer.realm->users.end() ? nullptr : online->second;
        Send(peer, StatusJson(user, other ? other->status : ChatUserStatus::Offline, other));
    }
}

// The peer stops watching others before it leaves `users`, so one that befriended itself is not
// sent its own goodbye. TellWatchers needs peer.realm, hence it is cleared only afterwards, and
// the realm itself goes last.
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

// The text is left out when the status is Offline, even though a leaving peer still holds its
// message.
Json ChatServer::StatusJson(const std::string& user, int status, const Peer* from) const {
    Json m{{"op", "status"}, {"user", user}, {"status", status}};
    if (from && from->hasStatusMessage && status != ChatUserStatus::Offline) m["msg"] = from->statusMessage;
    return m;
}

// `status` is passed separately because Detach reports Offline while peer.status keeps its last
// value.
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

// Sends whatever buffer_ holds, so the caller must have encoded just before.
void ChatServer::SendEncoded(const Peer& peer) {
    ++stats_.messagesOut;
    transport_.Send(peer.id, buffer_, net::Delivery::Reliable);
}

}  // namespace platform::chat
