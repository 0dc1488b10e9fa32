/*
 * Gives the direct child meshes of a stage fresh materials and explicit render queue numbers, so
 * that they draw in a fixed order. Both Start and StartSetUp lead to SetUp, with isStartSetup
 * keeping the two from running it twice; SetUp finds the textures and hands them to
 * SetRenderQueue. That sorts the meshes into groups by name and uses baseRenderQueue as a running
 * counter, raised past each group before the next is numbered. The ready callback runs
 * synchronously as the last step.
 */
#include "game/services/fx/StageSceneAutoSetRenderQueue.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty: an empty pattern matches at every position and the
    // loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The whole text as a 16-bit integer.
std::optional<int> ReadInt16(std::string_view text) {
    int16_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so "12a" is caught by the end check,
    // while "70000" and an empty text come back as errors.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string WithoutClone(std::string name) {
    return ReplaceAll(std::move(name), "(Clone)", "");
}

// Places a numbered mesh `count + 2 - n` above the base; a name that is no number keeps its shader's queue.
void Order(platform::MeshDrawer& mesh, std::string_view number, int base, int count) {
    std::optional<int> n = ReadInt16(number);
    if (!n) {
        platform::Log::Warning("StageSceneAutoSetRenderQueue: cannot order " + mesh.Object().Name());
        return;
    }
    // With base 2001 and two clouds, number 1 gets 2001 + 2 + 2 - 1 = 2004 and number 2 gets 2003.
    // The material must already be the mesh's own, or this would move others too.
    mesh.SharedMaterial()->renderQueue = base + count + 2 - *n;
}

}  // namespace

void StageSceneAutoSetRenderQueue::Start() {
    platform::Shader::SetGlobalFloat("_CutInFadeValue", 1);
    sceneName = WithoutClone(Object().Name());
    if (!isStartSetup) SetUp();
}

void StageSceneAutoSetRenderQueue::StartSetUp(std::function<void()> callBack) {
    // Stored before SetUp, which ends by calling it; a callback set earlier is replaced.
    OnSceneSetRenderQueueReady = std::move(callBack);
    if (!isStartSetup) {
        SetUp();
    } else if (OnSceneSetRenderQueueReady) {
        OnSceneSetRenderQueueReady();
    }
}

bool StageSceneAutoSetRenderQueue::SceneHasSky() const {
    for (auto& child : Object().Children())
        if (Contains(child->Name(), "SKY")) return true;
    return false;
}

void StageSceneAutoSetRenderQueue::SetUp() {
    // Raised before the textures are looked for, so a load that finds nothing is not tried again
    // by either entry point.
    isStartSetup = true;
    // A set-up asked for before the object started still needs the stage's name.
    if (sceneName.empty()) sceneName = WithoutClone(Object().Name());
    if (!mainTexture) mainTexture = FileManager::Load3DTexture("SCENE/" + sceneName + "_000");
    if (SceneHasSky()) {
        // A texture name such as "SCENE_01_000" already carries the suffix and becomes
        // "SKY_01_000"; the stage's name lacks it, so only that branch appends "_000".
        skyTexture = FileManager::Load3DTexture(
            "SCENE/" + (mainTexture ? ReplaceAll(mainTexture->name, "SCENE", "SKY")
                                    : ReplaceAll(sceneName, "SCENE", "SKY") + "_000"));
    }
    SetRenderQueue(mainTexture, skyTexture);
}

void StageSceneAutoSetRenderQueue::SetRenderQueue(const platform::TexturePtr& sceneTexture,
                                                  const platform::TexturePtr& skyTexture) {
    std::vector<platform::MeshDrawer*> clouds, objects, others;
    for (auto& child : Object().Children()) {
        child->SetStatic(true);
        auto* mesh = child->GetComponent<platform::MeshDrawer>();
        if (!mesh) continue;
        mesh->shadowCastingMode = platform::ShadowMode::Off;
        mesh->receiveShadows = false;
        const std::string& name = child->Name();
        // One material per mesh, because the queue number sits on the material and a shared one
        // would give all its meshes the same place.
        auto material =
            platform::Material::Create(child->CompareTag(kGroundTag) ? kGroundShader : kSceneShader);
        material->SetMainTexture(Contains(name, "SKY") ? skyTexture : sceneTexture);
        mesh->SetSharedMaterial(material);
        if (Contains(name, "SKY"))
            material->renderQueue = baseRenderQueue;
        else if (Contains(name, "CLOUD"))
            clouds.push_back(mesh);
        else if (Contains(name, "OBJECT"))
            objects.push_back(mesh);
        else
            others.push_back(mesh);
    }
    // The sky's slot is counted even when the stage has no sky mesh.
    baseRenderQueue += 1;

    const int c = static_cast<int>(clouds.size());
    for (platform::MeshDrawer* cloud : clouds)
        Order(*cloud, ReplaceAll(cloud->Object().Name(), "CLOUD_", ""), baseRenderQueue, c);
    baseRenderQueue += c;

    const int m = static_cast<int>(others.size());
    for (platform::MeshDrawer* other : others) {
        // Undoes the switch-off from the first loop for the ground alone.
        if (other->Object().CompareTag(kGroundTag)) other->receiveShadows = true;
        Order(*other, other->Object().Name(), baseRenderQueue, m);
    }
    baseRenderQueue += m;

    for (platform::MeshDrawer* object : objects)
        object->SharedMaterial()->renderQueue = baseRenderQueue;

    if (OnSceneSetRenderQueueReady) OnSceneSetRenderQueueReady();
}
