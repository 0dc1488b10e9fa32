#pragma once
// For the router's own files only: how it makes a window it keeps, from a UI template of the pack "ui"
// or from one of the room's scene templates, under one of its window groups.
#include <memory>

#include "game/data/assets/FileManager.h"
#include "game/lobby/LobbyMode.h"
#include "game/services/MiscUtilities.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

template <typename T>
T* LobbyMode::UIWindow(platform::Handle<T>& kept, const char* templateName,
                       platform::Handle<platform::SceneObject>& group) {
    if (T* window = kept.Get(); window && !window->Object().IsDestroyed()) return window;
    FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
    if (!made) return nullptr;
    platform::SceneObject* parent = group ? group.Get() : &Object();
    platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(*parent, *made);
    // The window may sit below the template's root; the root is what goes into the group.
    T* window = object->GetComponentInChildren<T>(true);
    if (!window) {
        platform::Log::Warning(std::string("The UI template \"") + templateName + "\" holds no window");
        platform::Scenes().Destroy(object);
        return nullptr;
    }
    kept = window->template HandleOf<T>();
    return window;
}

template <typename T>
T* LobbyMode::SceneWindow(platform::Handle<T>& kept, const std::shared_ptr<platform::SceneObject>& sceneTemplate,
                          platform::Handle<platform::SceneObject>& group) {
    if (T* window = kept.Get(); window && !window->Object().IsDestroyed()) return window;
    if (!sceneTemplate) return nullptr;
    platform::SceneObject* parent = group ? group.Get() : &Object();
    platform::SceneObject* object = platform::Scenes().CloneObject(*sceneTemplate, parent);
    MiscUtilities::ResetLocalTransformation(*object);
    T* window = object->GetComponentInChildren<T>(true);
    if (!window) {
        platform::Scenes().Destroy(object);
        return nullptr;
    }
    kept = window->template HandleOf<T>();
    return window;
}
