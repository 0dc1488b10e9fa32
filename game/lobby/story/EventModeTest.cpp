/*
 * Opens a story script by name, either by asking the lobby to route to it or in a window cloned
 * under this control and kept through a handle for later calls.
 */
#include "game/lobby/story/EventModeTest.h"

#include "game/data/assets/FileManager.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/story/EventMode.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

void EventModeTest::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("TestEventModeAtLobby", &EventModeTest::TestEventModeAtLobby);
    ops.Add("TestEventMode", &EventModeTest::TestEventMode);
}

void EventModeTest::TestEventModeAtLobby() {
    if (eventName.empty()) return;
    if (LobbyMode* lobby = LobbyMode::instance()) lobby->OpenEventMode(eventName, nullptr);
}

void EventModeTest::TestEventMode() {
    if (eventName.empty()) return;
    // The handle gives null once the window is destroyed, as happens when a story closes; the next
    // call then clones a new one.
    EventMode* window = eventMode.Get();
    if (!window) {
        FileManager::TemplatePtr made = FileManager::LoadUI("EventMode");
        if (!made) {
            platform::Log::Warning("The story window cannot be made: no UI template \"EventMode\"");
            return;
        }
        platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(Object(), *made);
        window = object->GetComponent<EventMode>();
        if (!window) {
            platform::Log::Warning("The story window cannot be made: the UI template \"EventMode\" holds no story window");
            // Without this, each failed call would leave another useless clone under this control.
            platform::Scenes().Destroy(object);
            return;
        }
        eventMode = window->HandleOf<EventMode>();
    }
    // A window that is still alive is loaded again in place.
    window->Load(eventName);
}
