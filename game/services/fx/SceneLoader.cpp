/*
 * Registers the five load methods by name so that they can be called through the operation table;
 * all of them end in Load.
 */
#include "game/services/fx/SceneLoader.h"

#include "platform/engine/SceneManager.h"

void SceneLoader::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("LoadScene0", &SceneLoader::LoadScene0);
    ops.Add("LoadScene1", &SceneLoader::LoadScene1);
    ops.Add("LoadScene2", &SceneLoader::LoadScene2);
    ops.Add("LoadScene3", &SceneLoader::LoadScene3);
    ops.Add("LoadScene4", &SceneLoader::LoadScene4);
}

// Single mode replaces the current scenes instead of adding to them.
void SceneLoader::Load(int buildIndex) {
    Object().Manager().LoadScene(buildIndex, platform::LoadSceneMode::Single);
}
