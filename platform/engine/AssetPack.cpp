/*
 * Turns the raw entries of a pack into usable assets on first request and keeps them by kind and
 * name. LoadAsset looks among those already made, then lets Make decode the entry according to its
 * kind. Atlases and templates refer to other assets, which Resolve looks for here and then,
 * through the engine, in the dependencies. A pack with no engine set resolves references only
 * within itself. Unloading cannot be undone: it clears what was made and blocks later loads.
 */
#include "platform/engine/AssetPack.h"

#include <algorithm>
#include <set>

#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/AnimationClipData.h"
#include "platform/engine/AssetPackManifest.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/AssetTemplate.h"
#include "platform/engine/AudioClipData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SpriteAtlasData.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"

namespace platform {

namespace {
// The view shares the bytes without copying them, so it must not outlive the vector.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Gives null when the JSON does not read. A record without a name takes the entry's name. The
// pointer must hold exactly T, because callers cast it back from void.
template <typename T>
std::shared_ptr<void> MakeRecord(const AssetPackEntry& entry) {
    auto read = FromJsonText<T>(AsText(entry.bytes));
    if (!read) return nullptr;
    auto made = std::make_shared<T>(std::move(read).value());
    if (made->name.empty()) made->name = entry.name;
    return made;
}
}  // namespace

Result<AssetPackPtr> AssetPack::FromBytes(std::span<const uint8_t> bytes) {
    auto contents = ReadAssetPack(bytes);
    if (!contents) return Result<AssetPackPtr>::Failure(contents.error());
    return std::make_shared<AssetPack>(std::move(contents).value());
}

AssetPack::AssetPack(AssetPackContents contents) : contents_(std::move(contents)) {}

AssetPack::~AssetPack() = default;

std::vector<AssetPack::AssetInfo> AssetPack::Assets() const {
    std::vector<AssetInfo> out;
    out.reserve(contents_.assets.size());
    for (auto& a : contents_.assets)
        out.push_back({a.name, a.kind});
    return out;
}

std::vector<std::string> AssetPack::GetAllAssetNames() const {
    std::vector<std::string> out;
    // One name may serve several kinds: a texture and an atlas both called Hero give a single Hero
    // here.
    std::set<std::string> seen;
    for (auto& a : contents_.assets)
        if (seen.insert(a.name).second) out.push_back(a.name);
    return out;
}

bool AssetPack::Contains(std::string_view name, AssetKind kind) const {
    return contents_.Find(name, kind) != nullptr;
}

std::shared_ptr<void> AssetPack::LoadAsset(std::string_view name, AssetKind kind) {
    if (name.empty() || unloaded_) return nullptr;
    const AssetPackEntry* entry = contents_.Find(name, kind);
    if (!entry) return nullptr;
    auto key = std::make_pair(kind, std::string(name));
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    auto made = Make(*entry);
    // Only successes are kept, so a failed asset is tried again on the next request, such as a
    // template first asked for when there was no engine.
    if (made) made_[key] = made;
    return made;
}

std::shared_ptr<void> AssetPack::Resolve(std::string_view name, AssetKind kind,
                                         std::vector<const AssetPack*>& visited) {
    // The list of visited packs ends circular dependencies: if A and B depend on each other, the
    // search goes from A to B and stops on coming back to A. It also keeps a shared dependency
    // from being searched twice.
    if (std::find(visited.begin(), visited.end(), this) != visited.end()) return nullptr;
    visited.push_back(this);
    if (auto own = LoadAsset(name, kind)) return own;
    if (!engine_) return nullptr;
    auto* packs = engine_->Find<AssetPacks>();
    if (!packs) return nullptr;
    for (auto& dependency : contents_.dependencies) {
        // A dependency that is not loaded is passed over, so the result depends on which packs are
        // loaded at the time of the call.
        AssetPackPtr other = packs->GetLoaded(dependency);
        if (!other) continue;
        if (auto found = other->Resolve(name, kind, visited)) return found;
    }
    return nullptr;
}

std::shared_ptr<void> AssetPack::Make(const AssetPackEntry& entry) {
    switch (entry.kind) {
        case AssetKind::Text:
            return std::make_shared<TextAsset>(entry.name, entry.bytes);
        case AssetKind::Texture: {
            auto texture = std::make_shared<PixelTexture>();
            // A picture that does not decode gives a warning, yet the texture object is still
            // returned and kept.
            if (!texture->LoadImage(entry.bytes))
                Log::Warning("Texture " + entry.name + " of pack " + Name() + " does not decode");
            texture->name = entry.name;
            return texture;
        }
        case AssetKind::AudioClip:
            return MakeRecord<AudioClipData>(entry);
        case AssetKind::AnimationClip:
            return MakeRecord<AnimationClipData>(entry);
        case AssetKind::Atlas: {
            auto made = MakeRecord<SpriteAtlasData>(entry);
            if (!made) return nullptr;
            auto atlas = std::static_pointer_cast<SpriteAtlasData>(made);
            std::vector<const AssetPack*> visited;
            atlas->texture =
                std::static_pointer_cast<PixelTexture>(Resolve(atlas->textureName, AssetKind::Texture, visited));
            // The atlas is handed out even without its texture; the warning is skipped when the
            // atlas names none.
            if (!atlas->texture && !atlas->textureName.empty())
                Log::Warning("Atlas " + entry.name + " of pack " + Name() + ": texture \"" +
                             atlas->textureName + "\" not found");
            return atlas;
        }
        case AssetKind::Manifest: {
            auto j = ParseJson(AsText(entry.bytes));
            if (!j) return nullptr;
            auto manifest = AssetPackManifest::FromJson(*j);
            if (!manifest) return nullptr;
            return std::make_shared<AssetPackManifest>(std::move(manifest).value());
        }
        case AssetKind::Template: {
            // A pack that was only read, not loaded, has no engine of its own, so its templates
            // are built in the current one.
            Engine* engine = engine_ ? engine_ : Engine::Current();
            if (!engine) return nullptr;
            auto description = AssetTemplate::FromJsonText(AsText(entry.bytes));
            if (!description) return nullptr;
            // The resolver holds the pack weakly, so whoever keeps the resolver does not keep the
            // pack alive. Once the pack is gone, lookups give null.
            std::weak_ptr<AssetPack> self = weak_from_this();
            AssetResolver resolve = [self](std::string_view n, AssetKind k) -> std::shared_ptr<void> {
                auto pack = self.lock();
                if (!pack) return nullptr;
                std::vector<const AssetPack*> visited;
                return pack->Resolve(n, k, visited);
            };
            return description->Build(engine->Scenes(), entry.name, resolve);
        }
    }
    return nullptr;
}

int AssetPack::UnloadUnusedAssets() {
    // A use count of 1 means that only this map holds the asset. Keys sort by kind with Texture
    // before Atlas, so a texture held by an unused atlas of the same pack still counts 2 when
    // reached, and is let go by a later call.
    return static_cast<int>(std::erase_if(made_, [](const auto& entry) {
        return entry.first.first != AssetKind::Template && entry.second.use_count() == 1;
    }));
}

void AssetPack::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    unloaded_ = true;
    if (unloadAllLoadedObjects && engine_) {
        // This must come before the map is cleared, since the map supplies the pointers to
        // destroy.
        for (auto& [key, made] : made_)
            if (key.first == AssetKind::Template)
                engine_->Scenes().Destroy(static_cast<SceneObject*>(made.get()));
    }
    made_.clear();
    // The engine pointer is cleared last because finding the pack list still needs it.
    if (engine_) {
        if (auto* packs = engine_->Find<AssetPacks>()) packs->Forget(*this);
    }
    engine_ = nullptr;
}

}  // namespace platform
