#pragma once
// The engine's asset packs: the packs loaded now (one per name), their downloads, and the download cache
// in the persistent data folder. A cached download is keyed by pack name and content hash: a hash that is
// already stored loads from the device without a request, a new hash downloads again and replaces the
// stored copy. Downloads without a hash are always fetched afresh and never stored.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/engine/AssetPack.h"
#include "platform/engine/AssetPackDownload.h"

namespace platform {

class Engine;

class AssetPacks {
public:
    static constexpr const char* kCacheFolder = "AssetPackCache";
    // A pack's download; one that is cached goes to its cache file as it arrives.
    static constexpr uint64_t kMaxPackBytes = uint64_t{256} << 20;

    // Of the current engine.
    AssetPacks();
    ~AssetPacks();
    AssetPacks(const AssetPacks&) = delete;
    AssetPacks& operator=(const AssetPacks&) = delete;

    // Reads and loads a pack. Fails for bytes that are no pack, and while a pack of the same name is loaded.
    Result<AssetPackPtr> LoadFromMemory(std::span<const uint8_t> bytes);
    Result<AssetPackPtr> LoadFromFile(const std::filesystem::path& file);
    // Null when no pack of that name is loaded.
    AssetPackPtr GetLoaded(std::string_view name) const;
    std::vector<AssetPackPtr> AllLoaded() const;
    void UnloadAll(bool unloadAllLoadedObjects);
    // Lets every loaded pack forget the assets it made that nobody else holds; answers how many.
    int UnloadUnusedAssets();

    // Fetches the address afresh. With an expected name, a pack of another name is refused.
    AssetPackDownloadPtr Download(std::string url, std::string expectedName = "", bool highPriority = false);
    // Through the cache under (pack name, hash). A hash or name that cannot be a file name is not cached.
    AssetPackDownloadPtr DownloadCached(std::string url, std::string hash, std::string expectedName = "",
                                        bool highPriority = false);
    // Downloads not yet done.
    int DownloadsInProgress() const { return static_cast<int>(downloads_.size()); }

    std::filesystem::path CacheFolder() const;
    bool IsCached(std::string_view packName, std::string_view hash) const;
    // Deletes every stored pack. Fails while a download into the cache is running, or when the folder cannot
    // be deleted; loaded packs stay loaded either way.
    Status ClearCache();

private:
    friend class AssetPack;

    AssetPackDownloadPtr Start(std::string url, std::string hash, std::string expectedName, bool highPriority,
                               bool cached);
    void Poll();
    void Advance(AssetPackDownload& download);
    void Complete(AssetPackDownload& download, AssetPackContents contents);
    // Keeps the pack in the cache: the bytes, or the download's own file when it went to disk (onDisk).
    void Store(const AssetPackDownload& download, std::span<const uint8_t> bytes, bool onDisk);
    std::filesystem::path PartPath(const AssetPackDownload& download) const;
    std::filesystem::path CachePath(std::string_view packName, std::string_view hash) const;
    Result<AssetPackPtr> Register(AssetPackContents contents);
    void Forget(const AssetPack& pack);

    Engine& engine_;
    int hook_ = 0;
    std::vector<AssetPackPtr> loaded_;
    std::vector<AssetPackDownloadPtr> downloads_;
};

}  // namespace platform
