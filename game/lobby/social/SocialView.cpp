#include "game/lobby/social/SocialView.h"

#include "game/fighters/ActionActor.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {
platform::SceneObject& PanelRoot(platform::Component& view) {
    platform::Transform* parent = view.GetTransform().Parent();
    return parent ? parent->Object() : view.Object();
}
}  // namespace

ActionActor* SocialView::ChosenFighter() {
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    if (!client.InRoom()) return nullptr;
    platform::SceneObject* own =
        platform::Scenes().Find("User" + std::to_string(client.LocalPlayer().ActorNumber()));
    return own ? own->GetComponent<ActionActor>() : nullptr;
}

void SocialView::Open() {
    Object().SetActive(true);
    PanelRoot(*this).SetActive(true);
    Refresh();
}

void SocialView::DoSocial(int index) {
    if (ActionActor* fighter = ChosenFighter()) fighter->DoSocial(index);
    Close();
}

void SocialView::Close() {
    PanelRoot(*this).SetActive(false);
}
