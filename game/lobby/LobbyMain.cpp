#include "game/lobby/LobbyMain.h"

#include "game/data/player/ClientData.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMode.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/realtime/LobbyPlayerNetwork.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/NetworkView.h"

namespace {

struct LobbyMainRegistration {
    platform::Handle<LobbyMain> current;
};

// Gives the avatar its view id and initialises its network component.
void Attach(platform::SceneObject& avatar, int viewID) {
    if (auto* view = avatar.GetComponent<platform::net::NetworkView>()) view->SetViewID(viewID);
    if (auto* network = avatar.GetComponent<LobbyPlayerNetwork>()) network->Init();
}

}  // namespace

LobbyMain* LobbyMain::Instance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* registration = engine ? engine->Find<LobbyMainRegistration>() : nullptr;
    return registration ? registration->current.Get() : nullptr;
}

void LobbyMain::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* object = scenes.CreateObject("LobbyMain");
    // The scene's one channel: every member sends "Lobby_UpdatePlayer" on it.
    auto* view = object->AddComponent<platform::net::NetworkView>();
    view->SetCallSenders(platform::net::RpcSenders::AnyMember);
    view->SetViewID(kSceneViewID);
    object->AddComponent<LobbyMain>();
}

void LobbyMain::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Lobby_UpdatePlayer", &LobbyMain::Lobby_UpdatePlayer);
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

void LobbyMain::BackToMyRoom() {
    platform::net::MultiplayerClient::Get().Disconnect();
}

namespace {

void ReloadRoom() {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaDisconnect"));
    CoroutineHub::GetInstance()->StartCoroutine(MiscUtilities::GoLobbyScene());
}

}  // namespace

void LobbyMain::OnDisconnected(platform::net::DisconnectCause) {
    ReloadRoom();
}

void LobbyMain::OnFailedToConnect(int) {
    ReloadRoom();
}

void LobbyMain::InitMyPlayer() {
    myViewID = platform::net::MultiplayerClient::Get().AllocateViewID();
    UpdateMyPlayer();
}

void LobbyMain::UpdateMyPlayer() {
    auto& client = platform::net::MultiplayerClient::Get();
    const std::string avatarJson = ClientData::instance().GetAvatarJson();
    client.SetLocalPlayerProperties(platform::Json{{"ViewID", myViewID}, {"MyJson", avatarJson}});
    if (!myPlayer) {
        if (platform::SceneObject* avatar =
                AvatarController::CreateAvatar(avatarJson, nullptr, AvatarController::kLobbyMode)) {
            Attach(*avatar, myViewID);
            const std::vector<float>& last = ClientData::instance().SystemSetting().lastPosInLobby;
            if (last.size() >= 3) avatar->GetTransform().SetLocalPosition({last[0], last[1], last[2]});
            myPlayer = avatar->GetHandle();
        }
    }
    if (auto* view = Object().GetComponent<platform::net::NetworkView>())
        view->RPC("Lobby_UpdatePlayer", platform::net::RpcTarget::Others);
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
        if (!player->TryGetProperty("ViewID", viewId) || !player->TryGetProperty("MyJson", avatar)) continue;
        shownActors.push_back(player->ActorNumber());
        platform::Handle<platform::SceneObject>& shown = otherPlayers[player->ActorNumber()];
        if (shown) continue;
        if (platform::SceneObject* made = CreatePlayer(player->ActorNumber(), avatar, viewId))
            shown = made->GetHandle();
    }
}

platform::SceneObject* LobbyMain::CreatePlayer(int actorNumber, const std::string& avatarJson, int viewID) {
    platform::SceneObject* avatar =
        AvatarController::CreateAvatar(avatarJson, nullptr, AvatarController::kLobbyMode);
    if (!avatar) {
        platform::Log::Warning("No lobby avatar for player " + std::to_string(actorNumber));
        return nullptr;
    }
    Attach(*avatar, viewID);
    return avatar;
}

void LobbyMain::RemoveOtherPlayer(int actorNumber) {
    auto it = otherPlayers.find(actorNumber);
    if (it == otherPlayers.end()) return;
    if (platform::SceneObject* avatar = it->second.Get()) {
        // The id goes at once, so the rebuilt avatar can take it.
        if (auto* view = avatar->GetComponent<platform::net::NetworkView>()) view->SetViewID(0);
        avatar->Manager().Destroy(avatar);
    }
    otherPlayers.erase(it);
}

void LobbyMain::Lobby_UpdatePlayer(const platform::net::RemoteCall& call) {
    if (!call.Read() || !call.Sender()) return;
    RemoveOtherPlayer(call.Sender()->ActorNumber());
    StartCoroutine(RebuildOtherPlayers());
}

platform::Task LobbyMain::RebuildOtherPlayers() {
    co_await platform::WaitForSeconds{0.1};
    InitOtherPlayers();
}
