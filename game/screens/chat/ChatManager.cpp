/*
 * Keeps one chat connection for the game and passes its reports to the chat window and the lobby.
 * Init builds the client, Update services it, and the On methods receive what it reports. A failed
 * or lost connection drops the client and sets a retry time, at which Update calls Init again with
 * growing waits. Joined channels are kept in the system settings and asked for at each connection.
 * A second manager marks itself inert, and its Start, Init and Update then do nothing.
 */
#include "game/screens/chat/ChatManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/chat/ChatUI.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIText.h"

namespace {
// Held by the engine as a single object, and as a handle, so the slot does not keep a manager
// alive.
struct ChatManagerSlot {
    platform::Handle<ChatManager> instance;
};

ChatManagerSlot& Slot() {
    return platform::Engine::Require().Single<ChatManagerSlot>();
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + names[i];
    return out;
}

// Retry times and the age of a connection are both taken from this clock, so they can be compared.
double Now() {
    return platform::Engine::Require().GetTime().RealtimeSinceStartup();
}
}  // namespace

// A handle may still resolve while its object is already marked destroyed, so both are tested.
ChatManager* ChatManager::Find() {
    ChatManager* manager = Slot().instance.Get();
    return manager && !manager->Object().IsDestroyed() ? manager : nullptr;
}

// Creates the manager on first use, on an object kept across scenes, so a scene change does not
// end the connection.
ChatManager* ChatManager::GetInstance() {
    if (ChatManager* manager = Find()) return manager;
    platform::SceneObject* object = platform::Scenes().CreateObject("ChatManager");
    platform::Scenes().KeepAcrossScenes(object);
    return object->AddComponent<ChatManager>();
}

bool ChatManager::Registered() const {
    return !inert_ && Slot().instance.Get() == this;
}

// The first manager to wake keeps the slot. A later one turns inert unless the registered object
// is already destroyed, in which case it takes over.
void ChatManager::WhenWoken() {
    ChatManager* registered = Slot().instance.Get();
    if (registered && registered != this && !registered->Object().IsDestroyed()) {
        inert_ = true;
        return;
    }
    Slot().instance = HandleOf<ChatManager>();
}

void ChatManager::Start() {
    if (!Registered()) return;
    userNameList.clear();
    userStatus.clear();
    // Covers a manager placed in a scene, which did not pass through GetInstance.
    platform::Scenes().KeepAcrossScenes(&Object());
}

// May be called again at any time: with a client present it only sets the status back to online.
// Without client information or an app id it returns and schedules no retry.
void ChatManager::Init() {
    if (!Registered()) return;
    ClientData& data = ClientData::instance();
    if (!data.clientInfo || data.clientInfo->RelayChatAppID.empty()) return;
    auto& settings = platform::net::MultiplayerClient::Get().Settings();
    settings.chatAppId = data.clientInfo->RelayChatAppID;
    if (chatClient) {
        SetOnlineStatus(kStatusOnline);
        return;
    }
    // Clears the pending retry but leaves retries_ alone, because Update comes through here for
    // each retry and a reset would start the waits over.
    retryAt_ = -1;
    replaced_ = false;
    chatClient = std::make_unique<platform::chat::ChatClient>(*this, platform::chat::ChatProtocolKind::Udp);
    // Where the client information names the chat service's address, the client goes there.
    const APIData::ClientInfo& info = *data.clientInfo;
    // The address is used only with a port that parses and lies in 1 to 65535. With "0" or "abc"
    // the client keeps its default connection.
    if (int32_t port = 0; !info.chat_server_address.empty() &&
                          platform::ParseInt32(info.chat_server_port, port) && port >= 1 && port <= 65535)
        chatClient->SetConnection(platform::chat::ChatConnection::Of(platform::Engine::Require()).factory,
                                  info.chat_server_address + ":" + std::to_string(port));
    chatClient->SetRegion(kRegion);
    chatClient->SetBackgroundSending(true);
    if (!chatClient->Connect(settings.chatAppId, kAppVersion, data.UID, data.serviceToken)) {
        // The reason comes as a debug text at the client's next service; deliver it, then wait.
        chatClient->Service();
        // Update only looks at the retry time while there is no client, so the failed one must go.
        chatClient.reset();
        if (!isQuit) ScheduleRetry();
    }
}

// The wait doubles with each try: the first is kFirstRetrySeconds, the second twice that, the
// fourth eight times, never above kMaxRetrySeconds.
void ChatManager::ScheduleRetry() {
    if (retries_ >= kMaxRetries) {
        platform::Log::Warning("ChatManager : the chat service is not reachable; gave up after " +
                               std::to_string(retries_) + " tries");
        // Clearing the count gives a later Init a full set of tries; -1 means no retry is due.
        retries_ = 0;
        retryAt_ = -1;
        return;
    }
    double wait = std::min(kMaxRetrySeconds, kFirstRetrySeconds * std::pow(2.0, retries_));
    ++retries_;
    retryAt_ = Now() + wait;
}

void ChatManager::Update() {
    if (!Registered()) return;
    if (chatClient) {
        // OnDisconnected can drop the client during this call, so nothing after it may use
        // chatClient.
        chatClient->Service();
    } else if (retryAt_ >= 0 && !isQuit && Now() >= retryAt_) {
        // Cleared first, because Init can return early without touching it and would then be
        // called again every frame.
        retryAt_ = -1;
        Init();
    }
}

void ChatManager::WhenDestroyed() {
    Quit();
}

void ChatManager::WhenAppQuits() {
    Quit();
}

// isQuit is set before Disconnect so that a disconnect report arriving from that call does not
// schedule a retry. A second call finds no client and changes nothing.
void ChatManager::Quit() {
    isQuit = true;
    retryAt_ = -1;
    if (chatClient) {
        chatClient->Disconnect();
        chatClient.reset();
    }
}

// Empty until the user data is there; lines sent before that begin with a bare colon.
std::string ChatManager::OwnName() const {
    const ClientData& data = ClientData::instance();
    return data.userdata ? data.userdata->name : "";
}

// Null while no chat window exists, so every caller tests the result.
ChatUI* ChatManager::Window() const {
    ChatUI* window = chatUI.Get();
    return window && !window->Object().IsDestroyed() ? window : nullptr;
}

// --- Requests

void ChatManager::SetOnlineStatus(int statusID) {
    onlineStatus_ = statusID;
    // The status is stored above even when it cannot be sent yet.
    if (chatClient && chatClient->CanChat()) chatClient->SetPresence(statusID);
}

void ChatManager::SubscribeChannel(const std::string& channelName) {
    SubscribeChannel(std::vector<std::string>{channelName});
}

void ChatManager::SubscribeChannel(const std::vector<std::string>& channelsName) {
    if (chatClient) chatClient->Subscribe(channelsName);
}

// A colon marks a private channel. It is only removed from the client's own list, without asking
// the service, so the window is told here directly.
void ChatManager::UnsubscribeChannel(const std::string& channelName) {
    if (!chatClient) return;
    if (channelName.find(':') != std::string::npos) {
        ExtensionMethods::RemovePrivateChannel(chatClient.get(), channelName);
        if (ChatUI* window = Window()) window->OnUnsubscribed({channelName});
        return;
    }
    chatClient->Unsubscribe({channelName});
}

// A message containing a bracket or an at sign is dropped whole and silently, not trimmed. The
// sender's name travels inside the text, as in "Ann: hi".
void ChatManager::PublishMessage(const std::string& channelName, const std::string& message) {
    if (message.find_first_of("[]@") != std::string::npos) return;
    if (chatClient) chatClient->Publish(channelName, OwnName() + ": " + message);
}

void ChatManager::SendPrivateMessage(const std::string& targetUID, const std::string& message) {
    if (chatClient) chatClient->SendPrivate(targetUID, OwnName() + ": " + message);
}

// Sends a handshake line carrying the player's own name. OnPrivateLine handles it on both sides:
// the other player learns the name, and the sender's own copy opens the chat window. An already
// known name for the target is kept.
void ChatManager::PreparePrivateMessage(const std::string& targetUID, const std::string& targetName) {
    userNameList.emplace(targetUID, targetName);
    if (chatClient) chatClient->SendPrivate(targetUID, kHandshake + OwnName());
}

// Does nothing unless the client can chat; the request is not stored for later.
void ChatManager::AddFriends(const std::vector<std::string>& UIDs) {
    if (UIDs.empty() || !chatClient || !chatClient->CanChat()) return;
    chatClient->AddFriends(UIDs);
}

void ChatManager::Show() {
    if (ChatUI* window = Window()) {
        window->Open();
        return;
    }
    // Loaded on top of the current scene, so the lobby stays in place behind the chat.
    platform::Scenes().LoadScene(kChatScene, platform::LoadSceneMode::Additive);
}

void ChatManager::Close() {
    if (ChatUI* window = Window()) window->Close();
}

std::string ChatManager::ChannelColor(const std::string& channelName) {
    if (channelName == kLobbyChannel) return "FFFFFF";
    // 32-bit FNV-1a: the same colour for the same name in every run.
    uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps values above 127 from being sign-extended, which would
    // change the hash.
    for (unsigned char c : channelName) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Six hex digits and the terminator. The low 24 bits are padded with zeros, so 0xab12 becomes
    // "00ab12".
    char digits[7];
    std::snprintf(digits, sizeof digits, "%06x", hash & 0xffffffu);
    return digits;
}

// --- Reports

void ChatManager::OnDebugText(platform::chat::ChatDebugLevel level, const std::string& text) {
    switch (level) {
        case platform::chat::ChatDebugLevel::Error:
            platform::Log::Error(text);
            break;
        case platform::chat::ChatDebugLevel::Warning:
            platform::Log::Warning(text);
            break;
        default:
            platform::Log::Info(text);
            break;
    }
}

void ChatManager::OnConnected() {
    // OnDisconnected measures from here whether the connection lasted long enough to clear the
    // retry count.
    connectedAt_ = Now();
    SetOnlineStatus(kStatusOnline);
    // The lobby channel is requested by name at every connection, which is why it is kept out of
    // the saved list.
    SubscribeChannel(kLobbyChannel);
    const auto& saved = ClientData::instance().SystemSetting().subscribedChannel;
    if (!saved.empty()) SubscribeChannel(saved);
}

void ChatManager::OnDisconnected() {
    // Read before the client is dropped, since the code goes with it.
    const int refusal = chatClient ? chatClient->RefusalCode() : 0;
    // The client may be dropped from inside its own report.
    chatClient.reset();
    // Only a connection that stood a while clears the count: one the service keeps closing at once
    // must still run out of tries.
    if (connectedAt_ >= 0 && Now() - connectedAt_ >= kMaxRetrySeconds) retries_ = 0;
    // Back to -1, so an attempt that never connects is not credited with the age of an earlier
    // connection.
    connectedAt_ = -1;
    if (refusal == platform::chat::ChatErrorCode::Replaced) {
        // Taking the id back would throw the newer login off in turn, and it would answer the same.
        replaced_ = true;
        retryAt_ = -1;
        platform::Log::Warning(
            "ChatManager : replaced by a newer connection of this player; chat stays off until the next "
            "Init");
        return;
    }
    if (!isQuit) ScheduleRetry();
}

// The window hears of every channel, refused ones included, while the saved list takes only
// accepted names it does not hold yet. A channel without a matching result counts as refused.
void ChatManager::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) {
    platform::Log::Info("OnSubscribed: " + Join(channels));
    if (ChatUI* window = Window()) window->OnSubscribed(channels, results);
    ClientData& data = ClientData::instance();
    auto& saved = data.SystemSetting().subscribedChannel;
    // Only channels the service took: a refused name would be asked for again at every connection.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i] != kLobbyChannel && i < results.size() && results[i] && !Contains(saved, channels[i]))
            saved.push_back(channels[i]);
    data.SaveSystemSetting();
}

// Removing the names from the saved list keeps the next connection from joining them again.
void ChatManager::OnUnsubscribed(const std::vector<std::string>& channels) {
    if (ChatUI* window = Window()) window->OnUnsubscribed(channels);
    ClientData& data = ClientData::instance();
    auto& saved = data.SystemSetting().subscribedChannel;
    for (const auto& name : channels)
        if (name != kLobbyChannel) std::erase(saved, name);
    data.SaveSystemSetting();
}

void ChatManager::OnPublicLines(const std::string& channel, const std::vector<std::string>&,
                                const std::vector<std::string>& lines) {
    platform::TextLabel::SetSharedTint(platform::Color::White());
    if (ChatUI* window = Window()) window->AddChat(channel, lines);
    if (LobbyMode* lobby = LobbyMode::instance()) {
        // Lines are peer input: escaped, they cannot change colours or close the wrap.
        const std::string open = "[" + ChannelColor(channel) + "]";
        // The lobby mixes channels in one list, so each line carries its channel's colour: "Ann:
        // hi" from the lobby channel becomes "[FFFFFF]Ann: hi[-]".
        std::vector<std::string> wrapped;
        wrapped.reserve(lines.size());
        for (const auto& line : lines)
            wrapped.push_back(open + platform::UIText::Escape(line) + "[-]");
        lobby->AddChat(wrapped);
    }
}

void ChatManager::OnPrivateLine(const std::string& sender, const std::string& line,
                                const std::string& channel) {
    const std::string handshake = kHandshake;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the same text later in a line is ordinary chat.
    if (line.rfind(handshake, 0) == 0) {
        const bool own = chatClient && sender == chatClient->UserId();
        if (!own) {
            // The rest of the line is the sender's name. emplace keeps a name already known for
            // that id.
            userNameList.emplace(sender, line.substr(handshake.size()));
            if (ChatUI* window = Window()) window->RefreshChatChannel();
            return;
        }
        // The player's own handshake has come back, so the private chat can be shown; the lobby's
        // panels are closed first.
        if (LobbyMode* lobby = LobbyMode::instance()) {
            lobby->CloseSNSPanelToBeConfirm();
            lobby->CloseSNSPanelToolBox();
        }
        ChatUI* window = Window();
        // Without a window the scene is only requested here, so the channel is not selected in
        // this call.
        if (!window) {
            Show();
            return;
        }
        window->Open();
        window->UpdateChat(channel);
        window->CloseChatChannel();
        return;
    }
    if (ChatUI* window = Window()) window->AddChat(channel, line);
    if (LobbyMode* lobby = LobbyMode::instance())
        lobby->AddChat("[FF8787]" + platform::UIText::Escape(line) + "[-]");
}

// Keeps the latest status for each user; an earlier one is overwritten.
void ChatManager::OnPresence(const std::string& user, int status, bool, const std::string&) {
    userStatus[user] = status;
}

// Changes only the client's local list of private channels. A name that is not in it, or a null
// client, has no effect.
void ExtensionMethods::RemovePrivateChannel(platform::chat::ChatClient* chatClient,
                                            const std::string& channelName) {
    if (chatClient) chatClient->PrivateChannels().erase(channelName);
}
