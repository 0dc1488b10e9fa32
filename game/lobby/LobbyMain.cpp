#include "game/lobby/LobbyMain.h"

#include "game/data/player/ClientData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

struct LobbyMainRegistration {
    platform::Handle<LobbyMain> current;
};

}  // namespace

LobbyMain* LobbyMain::Instance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* registration = engine ? engine->Find<LobbyMainRegistration>() : nullptr;
    return registration ? registration->current.Get() : nullptr;
}

void LobbyMain::Awake() {
    platform::Engine::Require().Single<LobbyMainRegistration>().current = HandleOf<LobbyMain>();
}

void LobbyMain::OnDestroy() {
    if (auto* registration = platform::Engine::Require().Find<LobbyMainRegistration>())
        if (registration->current.Get() == this) registration->current.Reset();
}

void LobbyMain::OnVisiblePlayerCountChanged(int visiblePlayerCount) {
    visiblePlayerCount_ = visiblePlayerCount;
}

void LobbyMain::InitMyPlayer() {
    auto& client = platform::net::MultiplayerClient::Get();
    myViewID = client.AllocateViewID();
    client.SetLocalPlayerProperties(
        platform::Json{{"ViewID", myViewID}, {"MyJson", ClientData::instance().GetAvatarJson()}});
}

void LobbyMain::InitOtherPlayers() {
    shownActors.clear();
    const auto& client = platform::net::MultiplayerClient::Get();
    const auto* room = client.CurrentRoom();
    if (!room) return;
    for (const auto& player : room->Players()) {
        if (player->IsLocal()) continue;
        int viewId = 0;
        std::string avatar;
        if (player->TryGetProperty("ViewID", viewId) && player->TryGetProperty("MyJson", avatar))
            shownActors.push_back(player->ActorNumber());
    }
}
