#pragma once
// A loaded asset pack: named assets of several kinds, handed out on request and kept once made, so that
// asking twice gives the same texture or template. References from templates and atlases to textures and
// clips are looked up in the pack first and then in the loaded packs it depends on.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Result.h"
#include "platform/engine/AssetKind.h"
#include "platform/engine/AssetPackFormat.h"

namespace platform {

class Engine;

class AssetPack : public std::enable_shared_from_this<AssetPack> {
public:
    struct AssetInfo {
        std::string name;
        AssetKind kind;
    };

    // Reads a pack without loading it into an engine (AssetPacks::LoadFromMemory does both).
    static Result<std::shared_ptr<AssetPack>> FromBytes(std::span<const uint8_t> bytes);
    explicit AssetPack(AssetPackContents contents);
    ~AssetPack();
    AssetPack(const AssetPack&) = delete;
    AssetPack& operator=(const AssetPack&) = delete;

    const std::string& Name() const { return contents_.name; }
    // As the pack itself lists them.
    const std::vector<std::string>& Dependencies() const { return contents_.dependencies; }
    std::vector<AssetInfo> Assets() const;
    // Names of every asset, in pack order, each once.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name, AssetKind kind) const;

    // The asset of that name and kind; null for an empty name, another kind, a name the pack lacks, or an
    // unloaded pack. A template is a SceneObject outside every scene, to be copied with CloneObject.
    template <typename T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::static_pointer_cast<T>(LoadAsset(name, AssetKindOf<T>::value));
    }
    std::shared_ptr<void> LoadAsset(std::string_view name, AssetKind kind);

    // Lets go of the pack. With unloadAllLoadedObjects the templates made from it are destroyed too;
    // otherwise what was handed out stays usable. Further loads give nothing.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return unloaded_; }
    // Forgets the assets made so far that only the pack still holds (templates stay: scenes copy from
    // them); a later load makes them again. Answers how many were let go.
    int UnloadUnusedAssets();

private:
    friend class AssetPacks;

    std::shared_ptr<void> Make(const AssetPackEntry& entry);
    std::shared_ptr<void> Resolve(std::string_view name, AssetKind kind,
                                  std::vector<const AssetPack*>& visited);

    AssetPackContents contents_;
    std::map<std::pair<AssetKind, std::string>, std::shared_ptr<void>> made_;
    bool unloaded_ = false;
    // Set while the pack is loaded in an engine: where its templates live and its dependencies are found.
    Engine* engine_ = nullptr;
};

using AssetPackPtr = std::shared_ptr<AssetPack>;

}  // namespace platform
