#pragma once
// The one chat service object, kept across scenes: it makes the chat client once the client information
// names a chat application, keeps the player's presence and public channels (the saved ones come back
// at every connection), hands received lines to the chat window and the lobby's chat box, and learns
// partners' names from the private handshake. After a lost connection it connects again, waiting
// longer each time, a bounded number of times; a connection replaced by a newer login of the same
// player stays off until the next Init. The client connects with the UID and the credential of the
// last log-in, where the client information names the chat service.
//
//   ChatManager::GetInstance()->Init();                       // after each player-data reply
//   ChatManager::GetInstance()->SetOnlineStatus(ChatManager::kStatusPlaying);
//   ChatManager::GetInstance()->PreparePrivateMessage(uid, name);   // then Show()
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/chat/ChatClient.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ChatUI;

class ChatManager : public platform::Component, public platform::chat::ChatListener {
public:
    static constexpr int kStatusOnline = 2;
    static constexpr int kStatusPlaying = 6;
    static constexpr const char* kChatScene = "18_Chat";
    static constexpr const char* kLobbyChannel = "大廳";
    static constexpr const char* kRegion = "asia";
    static constexpr const char* kAppVersion = "1.0";
    static constexpr const char* kHandshake = "@Hi,";
    // Reconnection: the first wait, its ceiling (each wait doubles) and the tries before giving up.
    static constexpr double kFirstRetrySeconds = 1;
    static constexpr double kMaxRetrySeconds = 30;
    static constexpr int kMaxRetries = 8;

    // The registered manager; one is made on an object kept across scene loads when none is.
    static ChatManager* GetInstance();
    // The registered manager, or null; makes none.
    static ChatManager* Find();

    // The chat client, or null (before Init, without a chat application id, between connections).
    std::unique_ptr<platform::chat::ChatClient> chatClient;
    bool isQuit = false;
    // Set by the chat window when it wakes.
    platform::Handle<ChatUI> chatUI;
    // Partners' display names by user id; the first name heard stays.
    std::map<std::string, std::string> userNameList;
    // The last presence the service reported for each registered friend.
    std::map<std::string, int> userStatus;

    // Without "RelayChatAppID" in the client information nothing happens; with a client, only the
    // presence is set to online.
    void Init();
    // When the client can chat. The status asked for last is kept either way.
    void SetOnlineStatus(int statusID);
    int OnlineStatus() const { return onlineStatus_; }
    void SubscribeChannel(const std::string& channelName);
    void SubscribeChannel(const std::vector<std::string>& channelsName);
    // A private channel (a name with ":") is dropped locally and the window told; a public one is left
    // through the service.
    void UnsubscribeChannel(const std::string& channelName);
    // Refuses a message holding "[", "]" or "@"; sends "name: message" otherwise.
    void PublishMessage(const std::string& channelName, const std::string& message);
    void SendPrivateMessage(const std::string& targetUID, const std::string& message);
    // Notes the partner's name, then sends the handshake "@Hi," + own name.
    void PreparePrivateMessage(const std::string& targetUID, const std::string& targetName);
    void AddFriends(const std::vector<std::string>& UIDs);
    // Opens the chat window, or loads the chat scene additively when there is none.
    void Show();
    void Close();
    // The live chat window, or null.
    ChatUI* Window() const;
    // True while a reconnection waits for its time.
    bool RetryPending() const { return retryAt_ >= 0; }
    int RetryCount() const { return retries_; }
    // True after a newer login of this player took the connection over, until the next Init.
    bool Replaced() const { return replaced_; }

    // The lobby box's colour of a public channel's lines: "FFFFFF" for the lobby channel, else six
    // lower-case hex digits of the name's hash.
    static std::string ChannelColor(const std::string& channelName);

    // Chat client reports.
    void OnDebugText(platform::chat::ChatDebugLevel level, const std::string& text) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void OnPublicLines(const std::string& channel, const std::vector<std::string>& senders,
                       const std::vector<std::string>& lines) override;
    void OnPrivateLine(const std::string& sender, const std::string& line,
                       const std::string& channel) override;
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
    void OnUnsubscribed(const std::vector<std::string>& channels) override;
    void OnPresence(const std::string& user, int status, bool hasMessage,
                    const std::string& message) override;

protected:
    void WhenWoken() override;
    void Start() override;
    void Update() override;
    void WhenDestroyed() override;
    void WhenAppQuits() override;

private:
    bool Registered() const;
    void ScheduleRetry();
    void Quit();
    std::string OwnName() const;

    bool inert_ = false;
    int onlineStatus_ = 0;
    int retries_ = 0;
    double retryAt_ = -1;
    // When the standing connection was made; -1 while there is none.
    double connectedAt_ = -1;
    bool replaced_ = false;
};

// Operations on the chat client that the client itself does not offer.
struct ExtensionMethods {
    static void RemovePrivateChannel(platform::chat::ChatClient* chatClient, const std::string& channelName);
};
