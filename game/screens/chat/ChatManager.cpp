#include "game/screens/chat/ChatManager.h"

#include "game/data/player/ClientData.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace {
struct ChatManagerSlot {
    platform::Handle<ChatManager> instance;
};
}  // namespace

ChatManager* ChatManager::GetInstance() {
    auto& slot = platform::Engine::Require().Single<ChatManagerSlot>();
    ChatManager* manager = slot.instance.Get();
    if (manager && !manager->IsDestroyed()) return manager;
    platform::SceneObject* object = platform::Scenes().CreateObject("ChatManager");
    platform::Scenes().DontDestroyOnLoad(object);
    manager = object->AddComponent<ChatManager>();
    slot.instance = manager->HandleOf<ChatManager>();
    return manager;
}

void ChatManager::Init() {
    const auto& info = ClientData::instance().clientInfo;
    if (!info || info->RelayChatAppID.empty()) return;
    platform::Log::Info("ChatManager : chat application " + info->RelayChatAppID);
}

void ChatManager::SetOnlineStatus(int status) {
    onlineStatus_ = status;
}

void ChatManager::Show() {
    platform::Scenes().LoadScene(kChatScene, platform::LoadSceneMode::Additive);
}
