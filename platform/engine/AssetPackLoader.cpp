/*
 * Loads packs by name together with the packs they depend on, counts references to them, and hands
 * out their assets. The manifest comes first: Initialize() starts its download, and LoadPack()
 * refuses until it has arrived, because hashes and dependencies are read from it. A pack moves
 * from the in-flight list to either the loaded map or the error map inside Update(), which a
 * driver component calls once a frame. Pending operations are polled at the end of that same
 * Update() and keep their result for whoever holds them.
 */
#include "platform/engine/AssetPackLoader.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {

// Polls the loader of the current engine once a frame.
class AssetPackLoaderDriver : public Component {
protected:
    void Update() override {
        // Looks the loader up again each frame instead of keeping a pointer, so a frame without an
        // engine or a loader simply does nothing.
        if (Engine* engine = Engine::Current())
            if (auto* loader = engine->Find<AssetPackLoader>()) loader->Update();
    }
};

// Replaces {0}, {1} and so on with the values in order, wherever they occur.
std::string Format(std::string text, std::initializer_list<std::string_view> values) {
    int index = 0;
    for (auto v : values) {
        const std::string marker = "{" + std::to_string(index++) + "}";
        // The search goes on behind the inserted value, so a value that contains its own marker
        // cannot make the loop run forever.
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + v.size()))
            text.replace(at, marker.size(), v);
    }
    return text;
}

}  // namespace

// Returns true once finished, which makes Update() drop the operation. Until the pack and its
// dependencies are loaded, or one of them has failed, it stays pending.
bool AssetLoadOperation::Step(AssetPackLoader& loader) {
    if (done_) return true;
    std::string error;
    AssetPackPtr pack = loader.GetLoadedPack(pack_, error);
    if (!error.empty()) {
        error_ = error;
        done_ = true;
    } else if (pack) {
        asset_ = pack->LoadAsset(assetName_, kind_);
        done_ = true;
    }
    return done_;
}

bool ManifestLoadOperation::Step(AssetPackLoader& loader) {
    if (done_) return true;
    std::string error;
    // Called for the error alone; whether the manifest is there is asked separately below.
    loader.GetLoadedPack(loader.ManifestPackName(), error);
    if (loader.IsManifestLoaded() || !error.empty()) {
        error_ = loader.IsManifestLoaded() ? std::string() : error;
        done_ = true;
    }
    return done_;
}

AssetPackLoader::AssetPackLoader() = default;
AssetPackLoader::~AssetPackLoader() = default;

// Without a builder the name is appended as it is, so the base URL has to bring its own trailing
// separator.
std::string AssetPackLoader::UrlOf(const std::string& pack) const {
    return urlBuilder_ ? urlBuilder_(baseUrl_, pack) : baseUrl_ + pack;
}

ManifestLoadOperationPtr AssetPackLoader::Initialize(const std::string& driverObjectName) {
    Engine& engine = Engine::Require();
    SceneManager& scenes = engine.Scenes();
    // Repeated calls share one driver, which is kept across scene changes so that downloads go on
    // being polled.
    if (!scenes.FindAnyOfType<AssetPackLoaderDriver>(true)) {
        SceneObject* driver = scenes.CreateObject(driverObjectName);
        driver->AddComponent<AssetPackLoaderDriver>();
        scenes.KeepAcrossScenes(driver);
    }
    // Calling again while the manifest is loaded or on its way adds no reference. After a failure
    // neither is true, so the call tries again.
    if (!IsLoaded(manifestPack_) && !IsDownloading(manifestPack_)) LoadOne(manifestPack_);
    auto op = std::make_shared<ManifestLoadOperation>();
    manifestOperations_.push_back(op);
    return op;
}

bool AssetPackLoader::IsLoaded(std::string_view name) const {
    return loaded_.find(name) != loaded_.end();
}

bool AssetPackLoader::IsDownloading(std::string_view name) const {
    return std::any_of(inFlight_.begin(), inFlight_.end(), [&](auto& entry) { return entry.first == name; });
}

// A pack that is still downloading counts as 0, even if several callers wait for it.
int AssetPackLoader::ReferenceCount(std::string_view name) const {
    auto it = loaded_.find(name);
    return it == loaded_.end() ? 0 : it->second.references;
}

std::vector<std::string> AssetPackLoader::LoadedPackNames() const {
    std::vector<std::string> names;
    for (auto& [name, entry] : loaded_)
        names.push_back(name);
    return names;
}

// Works out the full dependency list on first use and keeps it until the manifest changes. Without
// a manifest the list is empty.
const std::vector<std::string>& AssetPackLoader::DependenciesOf(const std::string& name) const {
    static const std::vector<std::string> none;
    if (!manifest_) return none;
    auto it = dependencies_.find(name);
    if (it == dependencies_.end()) it = dependencies_.emplace(name, manifest_->GetAllDependencies(name)).first;
    return it->second;
}

// Takes one reference on the pack and one on each of its dependencies; UnloadPack() gives the same
// ones back, so calls should be paired.
bool AssetPackLoader::LoadPack(const std::string& name) {
    if (!manifest_) {
        Log::Error("No pack manifest is loaded: call Initialize() and wait for it before loading " + name);
        return false;
    }
    LoadOne(name);
    const std::vector<std::string> dependencies = DependenciesOf(name);
    for (auto& dependency : dependencies)
        LoadOne(dependency);
    return true;
}

void AssetPackLoader::LoadOne(const std::string& name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) {
        ++it->second.references;
        return;
    }
    // Requests made during a download are only counted. If two more arrive after the first, the
    // pack starts out with 1 + 2 = 3 references.
    if (IsDownloading(name)) {
        ++pendingReferences_[name];
        return;
    }
    // A new attempt replaces the record of the last one.
    if (auto e = errors_.find(name); e != errors_.end()) errors_.erase(e);
    AssetPacks& packs = Engine::Require().Single<AssetPacks>();
    const std::string url = UrlOf(name);
    AssetPackDownloadPtr download;
    // The manifest pack cannot be looked up by hash, since the hashes are inside it, so it is
    // fetched without the cache.
    if (name == manifestPack_) {
        download = packs.Download(url, name, highPriority_);
    } else {
        std::string hash = manifest_ ? manifest_->GetAssetPackHash(name) : std::string();
        if (hash.empty()) {
            Log::Warning("Pack " + name + " is not in the manifest; it is fetched without the cache");
            download = packs.Download(url, name, highPriority_);
        } else {
            download = packs.DownloadCached(url, hash, name, highPriority_);
        }
    }
    inFlight_.emplace_back(name, std::move(download));
}

void AssetPackLoader::UnloadPack(const std::string& name) {
    UnloadOne(name);
    // A copy: unloading the manifest's own pack forgets what was worked out from it.
    const std::vector<std::string> dependencies = DependenciesOf(name);
    for (auto& dependency : dependencies)
        UnloadOne(dependency);
}

void AssetPackLoader::UnloadOne(const std::string& name) {
    auto it = loaded_.find(name);
    if (it == loaded_.end()) return;
    if (--it->second.references > 0) return;
    // The pack is taken out and its entry erased before it is unloaded, so the map never lists an
    // unloaded pack.
    AssetPackPtr pack = std::move(it->second.pack);
    loaded_.erase(it);
    if (name == manifestPack_) {
        manifest_.reset();
        dependencies_.clear();
    }
    pack->Unload(true);
}

// Has three outcomes: the pack, once it and its dependencies are loaded; null with an error, when
// it or a dependency failed; null with the error untouched, when something is not loaded yet.
AssetPackPtr AssetPackLoader::GetLoadedPack(const std::string& name, std::string& error) const {
    if (auto e = errors_.find(name); e != errors_.end()) {
        error = e->second;
        return nullptr;
    }
    auto it = loaded_.find(name);
    if (it == loaded_.end()) return nullptr;
    for (auto& dependency : DependenciesOf(name)) {
        if (auto e = errors_.find(dependency); e != errors_.end()) {
            error = e->second;
            return nullptr;
        }
        if (!IsLoaded(dependency)) return nullptr;
    }
    return it->second.pack;
}

std::shared_ptr<void> AssetPackLoader::GetAsset(const std::string& pack, const std::string& asset,
                                                AssetKind kind) const {
    // Null stands for an empty name as well as for a pack that is not ready or has failed; the
    // error text is not passed on.
    if (asset.empty()) return nullptr;
    std::string error;
    AssetPackPtr loaded = GetLoadedPack(pack, error);
    return loaded ? loaded->LoadAsset(asset, kind) : nullptr;
}

// Takes references as LoadPack() does. Finishing the operation does not give them back; that is
// left to UnloadPack().
AssetLoadOperationPtr AssetPackLoader::LoadAssetAsync(const std::string& pack, const std::string& asset,
                                                      AssetKind kind) {
    LoadPack(pack);
    auto op = std::make_shared<AssetLoadOperation>(pack, asset, kind);
    operations_.push_back(op);
    return op;
}

void AssetPackLoader::Update() {
    // Finished names are collected first and removed after the loop, since erasing inside it would
    // disturb the iteration.
    std::vector<std::string> finished;
    for (auto& [name, download] : inFlight_) {
        if (!download->Error().empty()) {
            errors_[name] = Format("Failed downloading bundle {0} from {1}: {2}",
                                   {name, download->Url(), download->Error()});
            finished.push_back(name);
            continue;
        }
        if (onDownloadProgress) onDownloadProgress(name, download->Progress());
        if (!download->IsDone()) continue;
        AssetPackPtr pack = download->Pack();
        std::shared_ptr<AssetPackManifest> manifest;
        if (pack && name == manifestPack_) {
            // The manifest is found by its kind, not its name, and the first one counts. A
            // manifest pack without one is unloaded and then handled like an invalid pack.
            for (auto& info : pack->Assets())
                if (info.kind == AssetKind::Manifest && !manifest)
                    manifest = pack->LoadAsset<AssetPackManifest>(info.name);
            if (!manifest) {
                Log::Warning("Pack " + name + " holds no manifest");
                pack->Unload(true);
                pack.reset();
            }
        }
        if (!pack) {
            if (!download->PackError().empty())
                Log::Warning("Pack " + name + " refused: " + download->PackError());
            errors_[name] = Format("{0} is not a valid asset bundle.", {name});
        } else {
            Log::Info("Downloading " + name + " is done");
            if (manifest) {
                manifest_ = std::move(manifest);
                // Lists worked out from an earlier manifest no longer hold.
                dependencies_.clear();
            }
            int references = 1;
            if (auto p = pendingReferences_.find(name); p != pendingReferences_.end())
                references += p->second;
            loaded_[name] = Loaded{std::move(pack), references};
        }
        finished.push_back(name);
    }
    // The pack leaves the in-flight list before the callback runs, so the callback sees its final
    // state. References still waiting on a failed download are dropped here.
    for (auto& name : finished) {
        std::erase_if(inFlight_, [&](auto& entry) { return entry.first == name; });
        pendingReferences_.erase(name);
        if (onDownloadEnded) onDownloadEnded(name, IsLoaded(name));
    }
    // Runs after the packs are filed, so an operation can finish in the same frame as its last
    // download.
    std::erase_if(operations_, [this](const AssetLoadOperationPtr& op) { return op->Step(*this); });
    std::erase_if(manifestOperations_,
                  [this](const ManifestLoadOperationPtr& op) { return op->Step(*this); });
}

}  // namespace platform
