#pragma once
// Loads packs by name from a content address, as a manifest lists them: the manifest pack (named after the
// platform folder) is fetched afresh, every other pack through the download cache under the hash the
// manifest gives it, together with the packs it depends on. Loaded packs carry reference counts; a named
// asset comes at once from a loaded pack, or through an operation that finishes once the pack and its
// dependencies are loaded. A driver object, kept across scene loads, polls the downloads once a frame.
//
// Download failures are recorded per pack as "Failed downloading bundle {0} from {1}: {2}" (pack,
// address, transfer error), bytes that are no pack of that name as "{0} is not a valid asset bundle.".
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/AssetKind.h"
#include "platform/engine/AssetPack.h"
#include "platform/engine/AssetPackDownload.h"
#include "platform/engine/AssetPackManifest.h"
#include "platform/engine/PendingOperation.h"

namespace platform {

class AssetPackLoader;

// Finishes with the asset once its pack and the pack's dependencies are loaded, or with the recorded
// download error of one of them.
class AssetLoadOperation : public PendingOperation {
public:
    AssetLoadOperation(std::string pack, std::string asset, AssetKind kind)
        : pack_(std::move(pack)), assetName_(std::move(asset)), kind_(kind) {}

    bool IsDone() const override { return done_; }
    const std::string& PackName() const { return pack_; }
    const std::string& AssetName() const { return assetName_; }
    AssetKind Kind() const { return kind_; }
    // Empty unless a download failed.
    const std::string& Error() const { return error_; }
    // Null until done, and when the pack has no such asset of that kind (or T is another kind).
    template <typename T>
    std::shared_ptr<T> GetAsset() const {
        return AssetKindOf<T>::value == kind_ ? std::static_pointer_cast<T>(asset_) : nullptr;
    }

private:
    friend class AssetPackLoader;
    bool Step(AssetPackLoader& loader);

    std::string pack_, assetName_;
    AssetKind kind_;
    bool done_ = false;
    std::string error_;
    std::shared_ptr<void> asset_;
};
using AssetLoadOperationPtr = std::shared_ptr<AssetLoadOperation>;

// Finishes when the manifest is loaded or its download failed.
class ManifestLoadOperation : public PendingOperation {
public:
    bool IsDone() const override { return done_; }
    const std::string& Error() const { return error_; }

private:
    friend class AssetPackLoader;
    bool Step(AssetPackLoader& loader);
    bool done_ = false;
    std::string error_;
};
using ManifestLoadOperationPtr = std::shared_ptr<ManifestLoadOperation>;

class AssetPackLoader {
public:
    static constexpr const char* kDefaultManifestPack = "android";
    static constexpr const char* kDefaultDriverName = "AssetPackLoader";

    // Turns the base address and a pack name into the address of one request; asked anew every time.
    using UrlBuilder = std::function<std::string(const std::string& baseUrl, const std::string& pack)>;

    AssetPackLoader();
    ~AssetPackLoader();
    AssetPackLoader(const AssetPackLoader&) = delete;
    AssetPackLoader& operator=(const AssetPackLoader&) = delete;

    // Packs are at baseUrl + name unless a builder says otherwise.
    void SetBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
    const std::string& BaseUrl() const { return baseUrl_; }
    void SetUrlBuilder(UrlBuilder builder) { urlBuilder_ = std::move(builder); }
    std::string UrlOf(const std::string& pack) const;
    void SetManifestPackName(std::string name) { manifestPack_ = std::move(name); }
    const std::string& ManifestPackName() const { return manifestPack_; }
    // Downloads ask for high network priority unless switched off.
    void SetHighPriority(bool high) { highPriority_ = high; }

    // Makes the driver object when there is none and starts loading the manifest unless it is loaded or on
    // its way. Calling it again keeps every table.
    ManifestLoadOperationPtr Initialize(const std::string& driverObjectName = kDefaultDriverName);
    bool IsManifestLoaded() const { return manifest_ != nullptr; }
    const AssetPackManifest* Manifest() const { return manifest_.get(); }

    // Loads the pack and every pack it depends on, each unless loaded or on its way; a loaded one's count
    // goes up (one on its way takes the count when it arrives). False without a manifest.
    bool LoadPack(const std::string& name);
    // Lowers the counts of the pack and its dependencies; a pack at zero is unloaded with its objects.
    void UnloadPack(const std::string& name);
    int ReferenceCount(std::string_view name) const;
    bool IsLoaded(std::string_view name) const;
    std::vector<std::string> LoadedPackNames() const;

    // The pack once it and its dependencies are loaded; null while one of them is missing. A recorded
    // error of the pack or a dependency is put in `error`.
    AssetPackPtr GetLoadedPack(const std::string& name, std::string& error) const;

    // At once: null for an empty asset name (the tables are not consulted), a pack or dependency that is not
    // loaded, a missing asset or one of another kind.
    std::shared_ptr<void> GetAsset(const std::string& pack, const std::string& asset, AssetKind kind) const;
    template <typename T>
    std::shared_ptr<T> GetAsset(const std::string& pack, const std::string& asset) const {
        return std::static_pointer_cast<T>(GetAsset(pack, asset, AssetKindOf<T>::value));
    }
    // Starts loading the pack (LoadPack) and returns an operation that finishes once it is loaded.
    AssetLoadOperationPtr LoadAssetAsync(const std::string& pack, const std::string& asset, AssetKind kind);
    template <typename T>
    AssetLoadOperationPtr LoadAssetAsync(const std::string& pack, const std::string& asset) {
        return LoadAssetAsync(pack, asset, AssetKindOf<T>::value);
    }

    // One poll: finished downloads move to the loaded packs or the error table, then the operations step.
    // The driver object calls it once a frame.
    void Update();

    // Downloads on their way, in the order they started.
    const std::vector<std::pair<std::string, AssetPackDownloadPtr>>& DownloadsInFlight() const {
        return inFlight_;
    }
    bool IsDownloading(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& DownloadErrors() const { return errors_; }
    void ClearDownloadErrors() { errors_.clear(); }

    // Observers for progress displays: every download polled that has not failed, with its progress; and
    // each download as it leaves the table, loaded or not.
    std::function<void(const std::string& pack, float progress)> onDownloadProgress;
    std::function<void(const std::string& pack, bool loaded)> onDownloadEnded;

private:
    struct Loaded {
        AssetPackPtr pack;
        int references = 1;
    };

    void LoadOne(const std::string& name);
    // Every pack the named one needs, worked out from the manifest once per name and kept until the
    // manifest changes, so that lookups of loaded assets allocate nothing.
    const std::vector<std::string>& DependenciesOf(const std::string& name) const;
    void UnloadOne(const std::string& name);

    std::string baseUrl_;
    std::string manifestPack_ = kDefaultManifestPack;
    UrlBuilder urlBuilder_;
    bool highPriority_ = true;
    std::shared_ptr<AssetPackManifest> manifest_;
    std::map<std::string, Loaded, std::less<>> loaded_;
    std::vector<std::pair<std::string, AssetPackDownloadPtr>> inFlight_;
    std::map<std::string, int, std::less<>> pendingReferences_;
    std::map<std::string, std::string, std::less<>> errors_;
    mutable std::map<std::string, std::vector<std::string>, std::less<>> dependencies_;
    std::vector<AssetLoadOperationPtr> operations_;
    std::vector<ManifestLoadOperationPtr> manifestOperations_;
};

}  // namespace platform
