#pragma once
// Prepares a stage's scenery once: the meshes (the direct children of its object) become static and
// shadowless, get new materials of the scene shaders with the scene or sky texture, and get render queues
// in drawing order: sky first, then clouds and the other meshes with higher numbers in their names
// drawn earlier, then the "OBJECT" meshes. The textures come from "SCENE/" + the stage's name + "_000"
// and its "SKY" counterpart unless set beforehand.
//
//   auto* stage = scenery->AddComponent<StageSceneAutoSetRenderQueue>();
//   stage->StartSetUp([] { /* every mesh has its material and queue */ });
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Texture.h"

class StageSceneAutoSetRenderQueue : public platform::Component {
public:
    static constexpr const char* kSceneShader = "Custom/Vertex Lit Scene";
    static constexpr const char* kGroundShader = "Custom/Vertex Lit Scene Shadow";
    static constexpr const char* kGroundTag = "SceneGround";

    int baseRenderQueue = 2000;
    platform::TexturePtr mainTexture;
    platform::TexturePtr skyTexture;
    // Editor references; not read.
    std::string sceneAsset, mainTextureAsset, skyTextureAsset;
    std::string sceneName;
    bool isStartSetup = false;
    std::function<void()> OnSceneSetRenderQueueReady;
    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&StageSceneAutoSetRenderQueue::isStartSetup,
                                   &StageSceneAutoSetRenderQueue::OnSceneSetRenderQueueReady);
    }

    // Runs the set-up (calling back at its end) unless it has begun; then calls back at once.
    void StartSetUp(std::function<void()> callBack);
    bool SceneHasSky() const;
    void SetRenderQueue(const platform::TexturePtr& sceneTexture, const platform::TexturePtr& skyTexture);

protected:
    void Start() override;

private:
    void SetUp();
};
