/*
 * Runs one user's session with the chat service. Connect opens a transport, Service sends the
 * hello once that is up, and the welcome answer moves the state to Connected, which the public
 * requests need. Service polls events and Dispatch checks, stores and reports one message at a
 * time, while public lines gather in pending_ for FlushLines. Since a listener may delete the
 * client during a report, ReportState, FlushLines, Lost and Dispatch keep a copy of alive_ and
 * answer false once it is cleared; callers must then leave without touching members.
 */
#include "platform/chat/ChatClient.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Protocol.h"

namespace platform::chat {

namespace {
// Texts from the service shown in debug texts are cut to this.
constexpr size_t kMaxQuotedBytes = 200;

std::string Quote(const std::string& text) {
    if (text.size() <= kMaxQuotedBytes) return text;
    return text.substr(0, kMaxQuotedBytes) + "…";
}
}  // namespace

const char* ChatStateName(ChatState state) {
    switch (state) {
        case ChatState::Idle:
            return "Idle";
        case ChatState::Connecting:
            return "Connecting";
        case ChatState::Connected:
            return "Connected";
        case ChatState::Disconnecting:
            return "Disconnecting";
        case ChatState::Disconnected:
            return "Disconnected";
    }
    return "?";
}

// --- Channels

ChatChannel::ChatChannel(std::string name, bool isPrivate, size_t lineLimit)
    : name_(std::move(name)), isPrivate_(isPrivate), lineLimit_(lineLimit > 0 ? lineLimit : 1) {}

void ChatChannel::Add(const std::string& sender, const std::string& line) {
    if (lines_.size() >= lineLimit_) {
        // With a limit of 200 and 200 lines held, drop is 200 - 200 + 1 = 1, and the push below
        // restores 200. The constructor raises a limit of 0 to 1, so drop cannot exceed the count.
        // Both vectors change in step to keep their indexes paired.
        size_t drop = lines_.size() - lineLimit_ + 1;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
        senders_.erase(senders_.begin(), senders_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    lines_.push_back(line);
    senders_.push_back(sender);
}

void ChatChannel::Clear() {
    lines_.clear();
    senders_.clear();
}

// --- Where clients connect

ChatConnection::ChatConnection() : factory(net::EnetClientFactory()) {}

ChatConnection& ChatConnection::Of(Engine& engine) {
    return engine.Single<ChatConnection>();
}

// --- The client

ChatClient::ChatClient(ChatListener& listener, ChatProtocolKind) : listener_(listener) {
    // The factory and address are copied here, so later changes to the engine's ChatConnection do
    // not reach this client; SetConnection does.
    if (Engine* engine = Engine::Current()) {
        auto& connection = ChatConnection::Of(*engine);
        factory_ = connection.factory;
        address_ = connection.address;
    } else {
        ChatConnection defaults;
        factory_ = defaults.factory;
        address_ = defaults.address;
    }
}

// Clearing the shared flag tells a Service call still on the stack, whose listener deleted the
// client, to leave without using members.
ChatClient::~ChatClient() {
    *alive_ = false;
    if (transport_) transport_->Disconnect();
}

void ChatClient::SetConnection(net::ClientTransportFactory factory, std::string address) {
    factory_ = std::move(factory);
    address_ = std::move(address);
}

// Does everything that can fail before changing the session, so a refused call leaves ids,
// channels and state as they were. True means only that a transport was opened; the welcome
// arrives later, through Service.
bool ChatClient::Connect(const std::string& appId, const std::string& appVersion, const std::string& userId,
                         const std::string& authToken) {
    if (state_ == ChatState::Connecting || state_ == ChatState::Connected) {
        Debug(ChatDebugLevel::Warning, "Chat client: already connected or connecting");
        return false;
    }
    std::string why;
    if (!CheckText(appId, kMaxIdBytes, "the application id", why) ||
        !CheckText(appVersion, kMaxIdBytes, "the application version", why) ||
        !CheckText(userId, kMaxIdBytes, "the user id", why)) {
        Debug(ChatDebugLevel::Error, "Chat client: cannot connect: " + why);
        return false;
    }
    auto transport = factory_ ? factory_(address_) : nullptr;
    if (!transport) {
        Debug(ChatDebugLevel::Error, "Chat client: cannot open a connection to " + address_);
        return false;
    }
    appId_ = appId;
    appVersion_ = appVersion;
    userId_ = userId;
    authToken_ = authToken;
    refusalCode_ = 0;
    transport_ = std::move(transport);
    transportUp_ = false;
    reportDisconnect_ = false;
    public_.clear();
    private_.clear();
    state_ = ChatState::Connecting;
    return true;
}

// Requests are refused at once, but the listener hears of it from Service. When called from a
// report inside the poll loop, the state change is reported by that same Service call and
// OnDisconnected by the next. Without a transport nothing happens, so a second call queues
// nothing.
void ChatClient::Disconnect() {
    if (!transport_) return;
    transport_->Disconnect();
    transport_.reset();
    transportUp_ = false;
    state_ = ChatState::Disconnected;
    reportDisconnect_ = true;
}

void ChatClient::Service() {
    // The copy keeps the flag readable after the client and its own alive_ are gone.
    auto alive = alive_;
    inService_ = true;
    // Resets inService_ on each way out of Service, unless the client is gone and the write would
    // hit freed memory.
    struct Leave {
        ChatClient* client;
        std::shared_ptr<bool> alive;
        ~Leave() {
            if (*alive) client->inService_ = false;
        }
    } leave{this, alive};
    for (size_t i = 0; i < pendingDebug_.size(); ++i) {
        // The entry is copied because the listener gets the text by reference and may delete the
        // client, and pendingDebug_ with it.
        auto [level, text] = pendingDebug_[i];
        listener_.OnDebugText(level, text);
        if (!*alive) return;
    }
    pendingDebug_.clear();
    if (!ReportState()) return;
    if (reportDisconnect_) {
        reportDisconnect_ = false;
        listener_.OnDisconnected();
        if (!*alive) return;
    }
    net::TransportEvent event;
    // transport_ is tested every round because a listener may have called Disconnect, which resets
    // it.
    while (transport_ && transport_->Poll(event)) {
        switch (event.kind) {
            case net::TransportEvent::Kind::Connected:
                // Must be set before the hello, since Send discards messages while it is false.
                // The state stays Connecting, so Ready still refuses requests.
                transportUp_ = true;
                Send(Json{{"op", "hello"},
                          {"app", appId_},
                          {"ver", appVersion_},
                          {"region", region_},
                          {"user", userId_},
                          {"token", authToken_}});
                break;
            case net::TransportEvent::Kind::Received: {
                auto message = net::Decode(event.data);
                if (!message) {
                    Drop("a message", message.error());
                    if (!*alive) return;
                    break;
                }
                if (!Dispatch(*message)) return;
                break;
            }
            case net::TransportEvent::Kind::Disconnected: {
                // Read before FlushLines, whose listener may change the state. Lines received
                // before the loss are reported ahead of it.
                bool connecting = state_ == ChatState::Connecting;
                if (!FlushLines()) return;
                if (!Lost(connecting ? "Chat client: cannot reach the chat service at " + address_
                                     : "Chat client: the connection to the chat service was lost",
                          connecting ? ChatDebugLevel::Error : ChatDebugLevel::Warning))
                    return;
                break;
            }
        }
    }
    if (!FlushLines()) return;
    if (!ReportState()) return;
    if (transport_) transport_->Flush();
}

// Compares with the last state told to the listener, so changes in between collapse: Connect and
// then Disconnect before the first Service gives one report, Disconnected.
bool ChatClient::ReportState() {
    if (state_ == reportedState_) return true;
    auto alive = alive_;
    reportedState_ = state_;
    listener_.OnStateChanged(state_);
    return *alive;
}

// Updates transport and state first, so the listener already sees Disconnected while it gets the
// debug text, OnStateChanged and OnDisconnected, in that order. The poll loop then ends for want
// of a transport, unless the listener connected again.
bool ChatClient::Lost(const std::string& why, ChatDebugLevel level) {
    auto alive = alive_;
    transport_.reset();
    transportUp_ = false;
    state_ = ChatState::Disconnected;
    Debug(level, why);
    if (!*alive || !ReportState()) return false;
    listener_.OnDisconnected();
    return *alive;
}

// Inside Service the listener is called at once and may delete the client, so a caller must check
// its alive copy before using members again. Outside, the text waits for the next Service.
void ChatClient::Debug(ChatDebugLevel level, const std::string& text) {
    if (inService_)
        listener_.OnDebugText(level, text);
    else
        pendingDebug_.emplace_back(level, text);
}

void ChatClient::Drop(const std::string& what, const std::string& why) {
    Debug(ChatDebugLevel::Warning, "Chat client: dropped " + what + " from the chat service: " + why);
}

bool ChatClient::FlushLines() {
    if (pending_.lines.empty()) return true;
    auto alive = alive_;
    // Moved to a local so that the references given to the listener outlive a deleted client. The
    // reset follows because a moved-from object has no promised content.
    PendingLines lines = std::move(pending_);
    pending_ = {};
    listener_.OnPublicLines(lines.channel, lines.senders, lines.lines);
    return *alive;
}

// False means only that a report deleted the client; a malformed message is dropped and still
// answers true while the client lives.
bool ChatClient::Dispatch(const Json& m) {
    auto alive = alive_;
    const std::string op = m["op"].get<std::string>();
    std::string why;
    if (op == "line") {
        std::string channel, sender, line;
        if (!ReadText(m, "channel", channel, why) || !CheckChannelName(channel, why) ||
            !ReadText(m, "sender", sender, why) || !CheckText(sender, kMaxIdBytes, "the sender", why) ||
            !ReadText(m, "msg", line, why) || !CheckMessage(line, kMaxMessageBytes, why)) {
            Drop("a line", why);
            return *alive;
        }
        auto it = public_.find(channel);
        if (it == public_.end()) {
            Drop("a line", "not subscribed to its channel");
            return *alive;
        }
        if (!pending_.lines.empty() && pending_.channel != channel && !FlushLines()) return false;
        it->second.Add(sender, line);
        // A batch covers one channel, with senders and lines paired by index. Lobby, lobby, trade
        // in one Service call give a report of two lobby lines, then one of a single trade line.
        pending_.channel = channel;
        pending_.senders.push_back(sender);
        pending_.lines.push_back(std::move(line));
        return true;
    }
    // Lines are reported together until another message comes between them.
    if (!FlushLines()) return false;
    if (op == "welcome") {
        state_ = ChatState::Connected;
        if (!ReportState()) return false;
        listener_.OnConnected();
    } else if (op == "refused") {
        std::string text;
        ReadText(m, "msg", text, why);
        auto code = m.find("code");
        // Integers from 1 to 1000 are kept, so 3 stays 3, while 0, 1001 or a missing code becomes
        // InvalidRequest. The result is never 0, which means no refusal, and is set before Lost so
        // that its reports can read it.
        refusalCode_ = code != m.end() && code->is_number_integer() && code->get<int64_t>() > 0 &&
                               code->get<int64_t>() <= 1000
                           ? code->get<int>()
                           : ChatErrorCode::InvalidRequest;
        if (transport_) transport_->Disconnect();
        return Lost("Chat client: the chat service closed the connection: " + Quote(text),
                    ChatDebugLevel::Error);
    } else if (op == "subscribed") {
        std::vector<std::string> names;
        auto results = m.find("results");
        if (!ReadTextList(m, "channels", kMaxChannelsPerRequest, names, why) || results == m.end() ||
            !results->is_array() || results->size() != names.size()) {
            Drop("a subscription report", why.empty() ? "the results do not match the channels" : why);
            return *alive;
        }
        std::vector<bool> ok;
        for (size_t i = 0; i < names.size(); ++i) {
            // Needs both a JSON true and a valid name: channels lobby and a:b with results true,
            // true are reported as true, false, and only lobby is stored. A channel already held
            // keeps its lines.
            bool success =
                (*results)[i].is_boolean() && (*results)[i].get<bool>() && CheckChannelName(names[i], why);
            if (success && !public_.count(names[i]))
                public_.emplace(names[i], ChatChannel(names[i], false, lineLimit_));
            ok.push_back(success);
        }
        listener_.OnSubscribed(names, ok);
    } else if (op == "unsubscribed") {
        std::vector<std::string> names;
        if (!ReadTextList(m, "channels", kMaxChannelsPerRequest, names, why)) {
            Drop("an unsubscription report", why);
            return *alive;
        }
        for (const auto& name : names)
            public_.erase(name);
        listener_.OnUnsubscribed(names);
    } else if (op == "private") {
        std::string sender, target, line;
        if (!ReadText(m, "sender", sender, why) || !CheckText(sender, kMaxIdBytes, "the sender", why) ||
            !ReadText(m, "to", target, why) || !CheckText(target, kMaxIdBytes, "the target", why) ||
            !ReadText(m, "msg", line, why) || !CheckMessage(line, kMaxMessageBytes, why)) {
            Drop("a private message", why);
            return *alive;
        }
        if (sender != userId_ && target != userId_) {
            Drop("a private message", "it is neither to nor from this user");
            return *alive;
        }
        // Both directions share one channel: for user ann, a line from bob to ann and one from ann
        // to bob both go to ann:bob.
        const std::string& partner = sender == userId_ ? target : sender;
        std::string name = PrivateChannelName(partner);
        auto it = private_.find(name);
        if (it == private_.end()) {
            // Anyone may write: conversations past the bound push out the one quiet longest.
            while (private_.size() >= privateLimit_) {
                // The loop may erase several after the limit was lowered: 100 channels under a
                // limit of 10 lose 91, leaving 9 plus the new one. The limit must stay at least 1,
                // or this would search an empty map and erase its end.
                auto oldest = std::min_element(
                    private_.begin(), private_.end(),
                    [](const auto& a, const auto& b) { return a.second.LastUse() < b.second.LastUse(); });
                private_.erase(oldest);
            }
            it = private_.emplace(name, ChatChannel(name, true, lineLimit_)).first;
        }
        it->second.Add(sender, line);
        it->second.Touch(++linesReceived_);
        listener_.OnPrivateLine(sender, line, name);
    } else if (op == "status") {
        std::string user, message;
        auto status = m.find("status");
        if (!ReadText(m, "user", user, why) || !CheckText(user, kMaxIdBytes, "the user", why) ||
            status == m.end() || !status->is_number_integer() ||
            status->get<int64_t>() < ChatUserStatus::Offline ||
            status->get<int64_t>() > ChatUserStatus::Playing) {
            Drop("a presence report", why.empty() ? "the status is not an integer from 0 to 6" : why);
            return *alive;
        }
        auto text = m.find("msg");
        // A missing or null msg gives hasMessage false, while an empty text gives true, so the
        // listener can tell the two apart.
        bool hasMessage = text != m.end() && !text->is_null();
        if (hasMessage &&
            (!ReadText(m, "msg", message, why) || !CheckMessage(message, kMaxStatusMessageBytes, why))) {
            Drop("a presence report", why);
            return *alive;
        }
        listener_.OnPresence(user, status->get<int>(), hasMessage, message);
    } else if (op == "error") {
        std::string request, text;
        ReadText(m, "request", request, why);
        ReadText(m, "msg", text, why);
        Debug(ChatDebugLevel::Warning,
              "Chat client: the chat service refused " + Quote(request) + ": " + Quote(text));
    } else {
        Drop("a message", "unknown kind " + Quote(op));
    }
    return *alive;
}

// The request phrase completes the warning, as in "cannot subscribe while not connected". That
// warning may delete the client, so callers return at once on false.
bool ChatClient::Ready(const char* request) {
    if (CanChat() && transportUp_) return true;
    Debug(ChatDebugLevel::Warning, std::string("Chat client: cannot ") + request + " while not connected");
    return false;
}

// Discards the message while the transport is not up. Otherwise it is only handed over; Service
// flushes it at its end.
void ChatClient::Send(const Json& message) {
    if (!transport_ || !transportUp_) return;
    net::Encode(message, sendBuffer_);
    transport_->Send(sendBuffer_, net::Delivery::Reliable);
}

bool ChatClient::SetPresence(int status) {
    if (!Ready("set the presence")) return false;
    if (status < ChatUserStatus::Offline || status > ChatUserStatus::Playing) {
        Debug(ChatDebugLevel::Error, "Chat client: no presence status " + std::to_string(status));
        return false;
    }
    Send(Json{{"op", "status"}, {"status", status}});
    return true;
}

bool ChatClient::SetPresence(int status, const std::string& message) {
    std::string why;
    if (!CheckMessage(message, kMaxStatusMessageBytes, why)) {
        Debug(ChatDebugLevel::Error, "Chat client: cannot set the presence: " + why);
        return false;
    }
    if (!Ready("set the presence")) return false;
    if (status < ChatUserStatus::Offline || status > ChatUserStatus::Playing) {
        Debug(ChatDebugLevel::Error, "Chat client: no presence status " + std::to_string(status));
        return false;
    }
    Send(Json{{"op", "status"}, {"status", status}, {"msg", message}});
    return true;
}

// public_ changes only when the subscribed report arrives, so Publish on a new channel is refused
// until then. From 1 to 50 names fit one request.
bool ChatClient::Subscribe(const std::vector<std::string>& channels) {
    if (!Ready("subscribe")) return false;
    if (channels.empty() || channels.size() > kMaxChannelsPerRequest) {
        Debug(ChatDebugLevel::Error, "Chat client: a subscription takes 1 to " +
                                         std::to_string(kMaxChannelsPerRequest) + " channels");
        return false;
    }
    Send(Json{{"op", "subscribe"}, {"channels", channels}});
    return true;
}

// The channels stay in public_, still taking lines and allowing Publish, until the unsubscribed
// report removes them.
bool ChatClient::Unsubscribe(const std::vector<std::string>& channels) {
    if (!Ready("unsubscribe")) return false;
    if (channels.empty() || channels.size() > kMaxChannelsPerRequest) {
        Debug(ChatDebugLevel::Error,
              "Chat client: leaving takes 1 to " + std::to_string(kMaxChannelsPerRequest) + " channels");
        return false;
    }
    Send(Json{{"op", "unsubscribe"}, {"channels", channels}});
    return true;
}

// The line is not stored here; it enters the channel only when it arrives as a line message.
bool ChatClient::Publish(const std::string& channel, const std::string& line) {
    std::string why;
    if (!CheckMessage(line, kMaxMessageBytes, why)) {
        Debug(ChatDebugLevel::Error, "Chat client: cannot publish: " + why);
        return false;
    }
    if (!Ready("publish")) return false;
    if (!public_.count(channel)) {
        Debug(ChatDebugLevel::Error, "Chat client: cannot publish on a channel not subscribed");
        return false;
    }
    Send(Json{{"op", "publish"}, {"channel", channel}, {"msg", line}});
    return true;
}

// Creates no channel: the conversation is stored when a private message between the two users
// arrives.
bool ChatClient::SendPrivate(const std::string& targetUserId, const std::string& line) {
    std::string why;
    if (!CheckText(targetUserId, kMaxIdBytes, "the target user id", why) ||
        !CheckMessage(line, kMaxMessageBytes, why)) {
        Debug(ChatDebugLevel::Error, "Chat client: cannot send a private message: " + why);
        return false;
    }
    if (!Ready("send a private message")) return false;
    Send(Json{{"op", "private"}, {"to", targetUserId}, {"msg", line}});
    return true;
}

bool ChatClient::AddFriends(const std::vector<std::string>& userIds) {
    if (!Ready("add friends")) return false;
    if (userIds.empty() || userIds.size() > kMaxFriends) {
        Debug(ChatDebugLevel::Error,
              "Chat client: friends are added 1 to " + std::to_string(kMaxFriends) + " at a time");
        return false;
    }
    Send(Json{{"op", "friends"}, {"users", userIds}});
    return true;
}

// Channels stored from the service's reports match in one map at most, since only private names
// hold a colon. The pointer aims into a std::map, so changes to other channels leave it valid; it
// ends when its own channel is removed, at the next successful Connect, or with the client.
bool ChatClient::TryGetChannel(const std::string& name, ChatChannel*& out) {
    if (auto it = public_.find(name); it != public_.end()) {
        out = &it->second;
        return true;
    }
    if (auto it = private_.find(name); it != private_.end()) {
        out = &it->second;
        return true;
    }
    out = nullptr;
    return false;
}

}  // namespace platform::chat
