/*
 * Lists a fighter's emotes as buttons and plays the one that is picked. Opening shows the panel
 * and adds an item for each emote number that has none, and an item keeps a handle to its view. A
 * press turns the item's uid back into a number and passes it to the view, which plays it and
 * hides the panel. The fighter is looked up anew for listing and for playing, not stored, so a
 * change of room or avatar in between is followed. The template types must be registered before a
 * panel template with these components is built.
 */
#include "game/lobby/social/SocialView.h"

#include <charconv>
#include <vector>

#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/Caption.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"

namespace {

// The view's parent is what gets shown and hidden; a view without a parent serves as its own
// panel.
platform::SceneObject& PanelRoot(platform::Component& view) {
    platform::Transform* parent = view.GetTransform().Parent();
    return parent ? parent->Object() : view.Object();
}

}  // namespace

// The uid set here is the sole record of the emote number: DoSocial reads it back and Refresh
// finds the item by it.
void SocialObject::Initialize(int index) {
    SetupUID(std::to_string(index));
    if (platform::TextLabel* label = buttonLabel.Get()) label->SetText(Caption::Get("SocialAnimation_" + uid));
}

void SocialObject::DoSocial() {
    int index = 0;
    const auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), index);
    // The whole uid must be a number. A uid like "2x" stops at the "x" and is ignored, and the
    // panel then stays open because the view is not told.
    if (error != std::errc() || end != uid.data() + uid.size()) return;
    if (SocialView* view = socialView.Get()) view->DoSocial(index);
}

void SocialObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("DoSocial", &SocialObject::DoSocial);
}

void SocialView::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &SocialView::Close);
}

ActionActor* SocialView::ChosenFighter() {
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    if (client.InRoom()) {
        platform::SceneObject* own =
            platform::Scenes().Find("User" + std::to_string(client.LocalPlayer().ActorNumber()));
        // In a room the own fighter comes first, but if its object is not there yet or has no
        // ActionActor, the search goes on to the preview avatar.
        if (ActionActor* fighter = own ? own->GetComponent<ActionActor>() : nullptr) return fighter;
    }
    LobbyMode* lobby = LobbyMode::instance();
    ModelViewer* preview = lobby ? lobby->modelViewer.Get() : nullptr;
    AvatarController* avatar = preview ? preview->avatarController.Get() : nullptr;
    return avatar ? avatar->Object().GetComponent<ActionActor>() : nullptr;
}

void SocialView::Open() {
    // The list's own object is switched on as well as the root, since an active parent does not
    // show a child that is itself inactive.
    Object().SetActive(true);
    PanelRoot(*this).SetActive(true);
    Refresh();
}

void SocialView::Refresh() {
    std::vector<BaseScrollViewObject*> fresh;
    if (ActionActor* fighter = ChosenFighter()) {
        const int count = static_cast<int>(fighter->SocialAnimation.size());
        for (int i = 0; i < count; ++i) {
            // Existing items are kept as they are. With three emotes and items 0 and 1 present,
            // just item 2 is made.
            if (GetObject(i)) continue;
            auto* item = dynamic_cast<SocialObject*>(CreateObject());
            // A prefab without a SocialObject would fail for the remaining numbers too, so the
            // loop ends; the items made so far are still merged.
            if (!item) break;
            item->socialView = HandleOf<SocialView>();
            item->Initialize(i);
            fresh.push_back(item);
        }
    }
    MergeUpdate(fresh, 0);
}

void SocialView::DoSocial(int index) {
    if (ActionActor* fighter = ChosenFighter()) fighter->DoSocial(index);
    Close();
}

void SocialView::Close() {
    PanelRoot(*this).SetActive(false);
}

void SocialView::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    types.Register("SocialView", [](platform::SceneObject& o, const platform::Json& p, const platform::AssetResolver&) {
        auto* view = o.AddComponent<SocialView>();
        Link(o, p, "Grid", view->Grid);
        Link(o, p, "ObjectPrefab", view->ObjectPrefab);
        return platform::Success();
    });
    types.Register("SocialObject", [](platform::SceneObject& o, const platform::Json& p, const platform::AssetResolver&) {
        Link(o, p, "buttonLabel", o.AddComponent<SocialObject>()->buttonLabel);
        return platform::Success();
    });
}
