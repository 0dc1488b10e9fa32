#pragma once
// A scene that holds nothing, for harnesses that need a loaded scene to start from (to load others over
// it, or to place test objects in) without any controller waking in it.
//
//   BlankScene::Load(engine.Scenes());
//   engine.Step();
#include <string>

#include "platform/engine/SceneManager.h"

struct BlankScene {
    static constexpr const char* kName = "Blank";

    static void Register(platform::SceneManager& scenes) {
        if (scenes.BuildIndexOf(kName) < 0) scenes.RegisterScene(kName, [](platform::Scene&) {});
    }
    static void Load(platform::SceneManager& scenes) {
        Register(scenes);
        scenes.LoadScene(kName);
    }
};
