/*
 * Keeps one registry of built-in assets per engine, with a separate map for each kind, so the same
 * path can hold a clip and a text at once. Registering writes or erases an entry and loading looks
 * it up. Templates may instead be given as a builder, which LoadTemplate runs on demand and whose
 * result it keeps for later loads.
 */
#include "platform/engine/Resources.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

Resources& Resources::Of(Engine& engine) {
    if (Resources* existing = engine.Find<Resources>()) return *existing;
    return engine.Set(std::make_unique<Resources>(engine));
}

Resources& Resources::Current() {
    return Of(Engine::Require());
}

// An empty pointer unregisters the path, for this kind only; the overloads below do the same for
// theirs.
void Resources::Register(const std::string& path, AudioClipPtr clip) {
    if (clip)
        clips_[path] = std::move(clip);
    else
        clips_.erase(path);
}

void Resources::Register(const std::string& path, TextAssetPtr text) {
    if (text)
        texts_[path] = std::move(text);
    else
        texts_.erase(path);
}

void Resources::Register(const std::string& path, TexturePtr texture) {
    if (texture)
        textures_[path] = std::move(texture);
    else
        textures_.erase(path);
}

void Resources::Register(const std::string& path, MaterialPtr material) {
    if (material)
        materials_[path] = std::move(material);
    else
        materials_.erase(path);
}

void Resources::RegisterTemplate(const std::string& path, std::shared_ptr<SceneObject> objectTemplate) {
    if (!objectTemplate) {
        templates_.erase(path);
        return;
    }
    // This only warns; the object is registered all the same.
    if (!objectTemplate->IsTemplate())
        Log::Warning("Built-in resource '" + path + "' is a live scene object, not a template");
    templates_[path] = {std::move(objectTemplate), nullptr};
}

void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    if (!builder) {
        templates_.erase(path);
        return;
    }
    // Starting with no made template means the new builder runs on the next load, even if the path
    // already had a finished one.
    templates_[path] = {nullptr, std::move(builder)};
}

std::shared_ptr<SceneObject> Resources::LoadTemplate(const std::string& path) {
    auto it = templates_.find(path);
    if (it == templates_.end()) return nullptr;
    TemplateEntry& entry = it->second;
    // A destroyed template is gone for good unless a builder can make it again.
    if (entry.made && entry.made->IsDestroyed()) entry.made.reset();
    // A builder that returns null leaves `made` empty, so it runs again on the next load.
    if (!entry.made && entry.builder) {
        auto builder = entry.builder;  // the builder may register more resources
        auto made = builder(engine_.Scenes());
        // The builder may have erased or replaced this path, which would leave `it` and `entry`
        // dangling, so the entry is looked up again. If it is gone, the caller still gets the new
        // template but nothing is kept.
        it = templates_.find(path);
        if (it == templates_.end()) return made;
        it->second.made = std::move(made);
        return it->second.made;
    }
    return entry.made;
}

}  // namespace platform
