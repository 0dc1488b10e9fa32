// The lobby's action button: it names the first character the player touches (the characters' manager
// keeps the touch list) and opens that character's story, with the room's interface hidden until the
// story closes; the story's options go to the manager.
#include <string>

#include "game/data/assets/FileManager.h"
#include "game/lobby/LobbyNPCData.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/npc/LobbyNPCManager.h"
#include "game/lobby/story/EventMode.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextLabel.h"

// Label and button are looked up separately, so a missing label does not keep the button from
// showing.
void LobbyMain::ShowLobbyNPCActionButton(const std::string& lobbyNPCName) {
    if (platform::TextLabel* label = lobbyNPCActionLabel.Get()) label->SetText(lobbyNPCName);
    if (platform::SceneObject* button = lobbyNPCActionGO.Get()) button->SetActive(true);
}

void LobbyMain::CloseLobbyNPCActionButton() {
    if (platform::SceneObject* button = lobbyNPCActionGO.Get()) button->SetActive(false);
}

// Every step that can fail comes before the interface is hidden, so an early return leaves the
// room and the button as they were.
void LobbyMain::LobbyNPCAction() {
    LobbyNPCManager* manager = LobbyNPCManager::GetInstance();
    if (!manager || manager->LobbyNPCTouchList.empty()) return;
    const LobbyNPCData::LobbyNPCDataInfo* row =
        LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(manager->LobbyNPCTouchList.front());
    if (!row) return;
    // Set before the window is made, so it names this character even if the template turns out to
    // be missing.
    manager->selectNPCDI = *row;
    FileManager::TemplatePtr made = FileManager::LoadUI(EventMode::kTemplate);
    if (!made) {
        platform::Log::Warning(std::string("No story window: the UI template \"") + EventMode::kTemplate +
                               "\" is missing");
        return;
    }
    // The window goes under the root of the button's own hierarchy; without a button it is cloned
    // with no parent.
    platform::SceneObject* parent = lobbyNPCActionGO ? &lobbyNPCActionGO->GetTransform().Root().Object() : nullptr;
    platform::SceneObject* object =
        parent ? platform::Scenes().CloneObjectAsChild(*parent, *made) : platform::Scenes().CloneObject(*made);
    EventMode* story = object ? object->GetComponent<EventMode>() : nullptr;
    if (!story) {
        platform::Log::Warning(std::string("No story window: the UI template \"") + EventMode::kTemplate +
                               "\" holds none");
        // A clone without a story component would otherwise stay in the scene with nothing to
        // close it.
        if (object) platform::Scenes().Destroy(object);
        return;
    }
    if (LobbyMode* room = LobbyMode::instance()) room->CloseUI();
    CloseLobbyNPCActionButton();
    // The callbacks run later, when the lobby or the manager may be gone, so both are held by
    // handle and checked on use.
    platform::Handle<LobbyMain> self = HandleOf<LobbyMain>();
    story->Load(
        manager->selectNPCDI->story,
        [self](EventMode&) {
            // Closing undoes the hiding: the room is looked up afresh, and the button is switched
            // on directly, which keeps the name already on its label.
            if (LobbyMode* room = LobbyMode::instance()) room->OpenUI();
            if (LobbyMain* lobby = self.Get())
                if (platform::SceneObject* button = lobby->lobbyNPCActionGO.Get()) button->SetActive(true);
        },
        [npcs = manager->HandleOf<LobbyNPCManager>()](const std::string& tag, int index) {
            if (LobbyNPCManager* owner = npcs.Get()) owner->LobbyNPCStoryClickOption(tag, index);
        });
}
