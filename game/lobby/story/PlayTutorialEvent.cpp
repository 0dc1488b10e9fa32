/*
 * Finds the story for a key, counts the visit, and on the first visit starts a task that waits for
 * the overlay and then opens the story through LobbyMode. An empty key or a key without story text
 * returns before the counter is touched.
 */
#include "game/lobby/story/PlayTutorialEvent.h"

#include "game/data/storage/ClientFlag.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/lobby/LobbyMode.h"
#include "game/services/ui/LoadingPanel.h"
#include "platform/engine/SceneObject.h"

void PlayTutorialEvent::Start() {
    TriggerTutorialEvent(key);
}

void PlayTutorialEvent::TriggerTutorialEvent(const std::string& _key) {
    if (_key.empty()) return;
    storyFile = ConfigStringData::GetInstance().GetConfig(_key);
    if (storyFile.empty()) return;
    const int counter = ClientFlag::Get(_key);
    if (counter != 0) {
        ClientFlag::Set(_key, counter + 1);
        return;
    }
    ClientFlag::Set(_key, 1);
    RunTask(ShowStory());
}

platform::Task PlayTutorialEvent::ShowStory() {
    if (waitLoaded) {
        LobbyMode* lobby = LobbyMode::instance();
        platform::Handle<LoadingPanel> overlay = lobby ? lobby->loadingPanel : platform::Handle<LoadingPanel>();
        while (true) {
            // Resolved again every frame, so an overlay destroyed during the wait ends the loop
            // instead of leaving a stale pointer.
            LoadingPanel* panel = overlay.Get();
            if (!panel || !panel->Object().ActiveSelf()) break;
            co_await platform::NextFrame{};
        }
    }
    // The room may have gone during the wait: then there is nothing to show the story in.
    LobbyMode* lobby = LobbyMode::instance();
    if (!lobby) co_return;
    lobby->OpenEventMode(storyFile, nullptr);
}
