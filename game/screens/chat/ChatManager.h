#pragma once
// The one chat service object, kept across scenes. So far what the battle and the room need of it: its
// registration, the start that does nothing without a chat application id, the player's presence and
// the chat window's opening; the connection itself comes with the chat service.
//
//   ChatManager::GetInstance()->Init();
//   ChatManager::GetInstance()->SetOnlineStatus(ChatManager::kStatusPlaying);
#include "platform/engine/Component.h"

class ChatManager : public platform::Component {
public:
    static constexpr int kStatusOnline = 2;
    static constexpr int kStatusPlaying = 6;
    static constexpr const char* kChatScene = "18_Chat";

    // The manager on an object kept across scene loads, made on first use.
    static ChatManager* GetInstance();

    // Without "RelayChatAppID" in the client information nothing happens.
    void Init();
    // The player's presence (6 while playing a battle).
    void SetOnlineStatus(int status);
    int OnlineStatus() const { return onlineStatus_; }
    // Opens the chat window, or loads the chat scene additively when there is none.
    void Show();

private:
    int onlineStatus_ = 0;
};
