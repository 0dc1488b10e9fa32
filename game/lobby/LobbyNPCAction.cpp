#include "game/lobby/LobbyNPCAction.h"

#include <string>

#include "game/data/assets/FileManager.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UILabel.h"

LobbyNPCTouch& LobbyNPCTouch::Current() {
    return platform::Engine::Require().Single<LobbyNPCTouch>();
}

void LobbyMain::ShowLobbyNPCActionButton(const std::string& lobbyNPCName) {
    if (platform::UILabel* label = lobbyNPCActionLabel.Get()) label->SetText(lobbyNPCName);
    if (platform::SceneObject* button = lobbyNPCActionGO.Get()) button->SetActive(true);
}

void LobbyMain::CloseLobbyNPCActionButton() {
    if (platform::SceneObject* button = lobbyNPCActionGO.Get()) button->SetActive(false);
}

void LobbyMain::LobbyNPCAction() {
    LobbyNPCTouch& touch = LobbyNPCTouch::Current();
    if (touch.LobbyNPCTouchList.empty()) return;
    const LobbyNPCData::LobbyNPCDataInfo* row =
        LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(touch.LobbyNPCTouchList.front());
    if (!row) return;
    touch.selectNPCDI = *row;
    FileManager::TemplatePtr made = FileManager::LoadUI(EventMode::kTemplate);
    if (!made) {
        platform::Log::Warning(std::string("No story window: the UI template \"") + EventMode::kTemplate +
                               "\" is missing");
        return;
    }
    platform::SceneObject* parent = lobbyNPCActionGO ? &lobbyNPCActionGO->GetTransform().Root().Object() : nullptr;
    platform::SceneObject* object =
        parent ? platform::Scenes().InstantiateAsChild(*parent, *made) : platform::Scenes().Instantiate(*made);
    EventMode* story = object ? object->GetComponent<EventMode>() : nullptr;
    if (!story) {
        platform::Log::Warning(std::string("No story window: the UI template \"") + EventMode::kTemplate +
                               "\" holds none");
        if (object) platform::Scenes().Destroy(object);
        return;
    }
    if (LobbyMode* room = LobbyMode::instance()) room->CloseUI();
    CloseLobbyNPCActionButton();
    platform::Handle<LobbyMain> self = HandleOf<LobbyMain>();
    story->Load(
        touch.selectNPCDI->story,
        [self](EventMode&) {
            if (LobbyMode* room = LobbyMode::instance()) room->OpenUI();
            if (LobbyMain* lobby = self.Get())
                if (platform::SceneObject* button = lobby->lobbyNPCActionGO.Get()) button->SetActive(true);
        },
        // The manager may change its handler while the story runs.
        [](const std::string& tag, int index) {
            if (const auto& option = LobbyNPCTouch::Current().storyClickOption) option(tag, index);
        });
}
