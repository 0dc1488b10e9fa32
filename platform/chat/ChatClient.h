#pragma once
// The client of the realtime chat service. Requests are sent and reports delivered only from
// Service(), which its owner calls once per frame on the engine's thread; every report reaches the
// ChatListener from there. The client keeps the public channels it subscribed and the private
// channels of its conversations (named own user id + ":" + partner's user id, made on first use),
// each with its received lines in order up to a bound; past a bound of private channels the one
// unused longest goes. What the service sends is peer input: a malformed or oversized message is
// reported as a warning and dropped. The service takes the user id only with the credential the
// game server issued for it.
//
//   ChatClient client(listener);
//   client.SetRegion("asia");
//   client.Connect(appId, "1.0", uid, token);       // → OnConnected
//   client.Subscribe({"lobby"});                    // → OnSubscribed(names, results)
//   client.Publish("lobby", "Ann: hello");          // → OnPublicLines on every subscriber
//   each frame: client.Service();
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/chat/ChatProtocol.h"
#include "platform/multiplayer/Transport.h"

namespace platform {
class Engine;
}

namespace platform::chat {

enum class ChatState { Idle, Connecting, Connected, Disconnecting, Disconnected };
const char* ChatStateName(ChatState state);

// Levels of the client's debug texts.
enum class ChatDebugLevel { Error = 1, Warning = 2, Info = 3 };

enum class ChatProtocolKind { Udp };

class ChatChannel {
public:
    static constexpr size_t kDefaultLineLimit = 200;

    ChatChannel(std::string name, bool isPrivate, size_t lineLimit = kDefaultLineLimit);

    const std::string& Name() const { return name_; }
    bool IsPrivate() const { return isPrivate_; }
    // Received lines and their senders' user ids, oldest first; the oldest go past the bound.
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<std::string>& Senders() const { return senders_; }
    void Add(const std::string& sender, const std::string& line);
    void Clear();
    // When the channel last received a line, in the client's count of lines received.
    uint64_t LastUse() const { return lastUse_; }
    void Touch(uint64_t use) { lastUse_ = use; }

private:
    uint64_t lastUse_ = 0;
    std::string name_;
    bool isPrivate_ = false;
    size_t lineLimit_ = kDefaultLineLimit;
    std::vector<std::string> lines_;
    std::vector<std::string> senders_;
};

class ChatListener {
public:
    virtual ~ChatListener() = default;
    virtual void OnDebugText(ChatDebugLevel /*level*/, const std::string& /*text*/) {}
    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    virtual void OnStateChanged(ChatState /*state*/) {}
    virtual void OnPublicLines(const std::string& /*channel*/, const std::vector<std::string>& /*senders*/,
                               const std::vector<std::string>& /*lines*/) {}
    virtual void OnPrivateLine(const std::string& /*sender*/, const std::string& /*line*/,
                               const std::string& /*channel*/) {}
    virtual void OnSubscribed(const std::vector<std::string>& /*channels*/,
                              const std::vector<bool>& /*results*/) {}
    virtual void OnUnsubscribed(const std::vector<std::string>& /*channels*/) {}
    virtual void OnPresence(const std::string& /*user*/, int /*status*/, bool /*hasMessage*/,
                            const std::string& /*message*/) {}
};

// Where an engine's chat clients connect: the ENet transport to 127.0.0.1:5056 unless a test or a
// setting says otherwise. Read when a client is made.
struct ChatConnection {
    net::ClientTransportFactory factory;
    std::string address = "127.0.0.1:5056";

    ChatConnection();
    static ChatConnection& Of(Engine& engine);
};

class ChatClient {
public:
    // Takes its transport and address from the current engine's ChatConnection (the defaults without one).
    explicit ChatClient(ChatListener& listener, ChatProtocolKind protocol = ChatProtocolKind::Udp);
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    void SetConnection(net::ClientTransportFactory factory, std::string address);
    void SetRegion(std::string region) { region_ = std::move(region); }
    const std::string& Region() const { return region_; }
    // Accepted; sending happens in Service() either way.
    void SetBackgroundSending(bool on) { backgroundSending_ = on; }
    bool BackgroundSending() const { return backgroundSending_; }

    // False (with a debug text) when already connected or connecting, or an id is not acceptable.
    // `authToken`: the credential the game server issued for the user id.
    bool Connect(const std::string& appId, const std::string& appVersion, const std::string& userId,
                 const std::string& authToken);
    // Reported as OnDisconnected from the next Service().
    void Disconnect();
    // Reads what arrived and reports it, then pushes the sends out. The listener may destroy the
    // client from any report.
    void Service();

    ChatState State() const { return state_; }
    // The code (ChatErrorCode) of the service's refusal that ended the last connection; 0 when none did.
    int RefusalCode() const { return refusalCode_; }
    bool CanChat() const { return state_ == ChatState::Connected; }
    const std::string& UserId() const { return userId_; }

    // Each answers whether the request went out; refusals of the service come as warnings.
    bool SetPresence(int status);
    bool SetPresence(int status, const std::string& message);
    bool Subscribe(const std::vector<std::string>& channels);
    bool Unsubscribe(const std::vector<std::string>& channels);
    bool Publish(const std::string& channel, const std::string& line);
    bool SendPrivate(const std::string& targetUserId, const std::string& line);
    bool AddFriends(const std::vector<std::string>& userIds);

    // Public channels first, then private ones.
    bool TryGetChannel(const std::string& name, ChatChannel*& out);
    std::map<std::string, ChatChannel>& PublicChannels() { return public_; }
    std::map<std::string, ChatChannel>& PrivateChannels() { return private_; }
    std::string PrivateChannelName(const std::string& partnerUserId) const {
        return userId_ + ":" + partnerUserId;
    }
    // Bound of the lines kept per channel, for channels made from now on.
    void SetLineLimit(size_t lines) { lineLimit_ = lines; }
    static constexpr size_t kDefaultPrivateChannelLimit = 100;
    // Bound of the private channels kept; a new conversation past it drops the one unused longest.
    void SetPrivateChannelLimit(size_t channels) { privateLimit_ = channels > 0 ? channels : 1; }

private:
    struct PendingLines {
        std::string channel;
        std::vector<std::string> senders;
        std::vector<std::string> lines;
    };

    bool Ready(const char* request);
    void Send(const Json& message);
    // False when the client was destroyed by a report.
    bool Dispatch(const Json& m);
    bool FlushLines();
    bool Lost(const std::string& why, ChatDebugLevel level);
    // False when the client was destroyed by the report.
    bool ReportState();
    void Debug(ChatDebugLevel level, const std::string& text);
    void Drop(const std::string& what, const std::string& why);

    ChatListener& listener_;
    net::ClientTransportFactory factory_;
    std::string address_;
    std::unique_ptr<net::ClientTransport> transport_;
    bool transportUp_ = false;
    bool reportDisconnect_ = false;
    std::string appId_, appVersion_, userId_, authToken_;
    int refusalCode_ = 0;
    size_t privateLimit_ = kDefaultPrivateChannelLimit;
    uint64_t linesReceived_ = 0;
    std::string region_ = "asia";
    bool backgroundSending_ = false;
    ChatState state_ = ChatState::Idle;
    ChatState reportedState_ = ChatState::Idle;
    std::map<std::string, ChatChannel> public_;
    std::map<std::string, ChatChannel> private_;
    size_t lineLimit_ = ChatChannel::kDefaultLineLimit;
    PendingLines pending_;
    // Debug texts of requests made outside Service(), reported at its start.
    std::vector<std::pair<ChatDebugLevel, std::string>> pendingDebug_;
    bool inService_ = false;
    std::vector<uint8_t> sendBuffer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::chat
