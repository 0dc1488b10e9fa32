#pragma once
// The game's art from the content server: the manifest pack "android" and every pack it lists, cached on
// the device by each pack's hash, loaded with their dependencies, and the assets in them by name. One set
// of tables per engine, on the engine's pack loader; the prepare tasks keep the progress counters that the
// download page shows.
//
//   AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(clientInfo.cdnurl);
//   co_await AssetBundles::AssetBundleManager::Initialize();
//   co_await AssetBundles::AssetBundleManager::PrepareFirstAssetBundle();
//   if (!AssetBundles::AssetBundleManager::FailedAssetBundles().empty()) { /* offer a retry */ }
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AssetKind.h"
#include "platform/engine/AssetPack.h"
#include "platform/engine/AssetPackLoader.h"
#include "platform/engine/Task.h"

namespace AssetBundles {

class AssetBundleManager {
public:
    static constexpr const char* kPlatformFolder = "android";
    static constexpr const char* kManagerObjectName = "AssetBundleManager";
    // "?R=" takes a number below this, new for every request, so that no cache on the way answers.
    static constexpr int kRandomQueryBound = 99999;

    // A pack that keeps failing is re-loaded after kFirstReloadDelaySeconds of real time, each next time
    // kReloadDelayGrowth times later, at most kMaxReloads times; then the prepare task gives it up.
    static constexpr double kFirstReloadDelaySeconds = 1;
    static constexpr double kReloadDelayGrowth = 2;
    static constexpr int kMaxReloads = 4;

    // "animation", "avatar", "language", "texture3d_face", "texture3d_hair", "voice", "weapon".
    static const std::vector<std::string>& FirstAssetBundles();

    // The base address becomes absolutePath + "android" + "/"; absolutePath is the content address and
    // ends in "/". An empty one leaves no content address known.
    static void SetSourceAssetBundleURL(const std::string& absolutePath);
    static const std::string& BaseDownloadingURL();
    static bool HasSourceAssetBundleURL();

    // Makes the kept object "AssetBundleManager" and starts loading the manifest unless it is loaded or on
    // its way. The operation finishes when the manifest is loaded or its download failed.
    static platform::ManifestLoadOperationPtr Initialize();
    static bool isInitDone();

    // Every pack of the manifest, one at a time with its dependencies, then the paced re-loads. Ends at
    // once without a manifest.
    static platform::Task PrepareAllAssetBundle();
    // The same over the manifest's packs that are first packs; DownloadingMax is 7 whatever the manifest
    // holds.
    static platform::Task PrepareFirstAssetBundle();
    // After a prepare task: the packs it gave up on (their errors stay recorded); empty when all loaded.
    // Running the task again re-loads them.
    static const std::vector<std::string>& FailedAssetBundles();

    // Starts loading the pack and its dependencies unless loaded or on their way; a loaded one's reference
    // count goes up.
    static void LoadAssetBundle(const std::string& name);
    static platform::AssetLoadOperationPtr LoadAssetAsync(const std::string& assetBundleName,
                                                          const std::string& assetName,
                                                          platform::AssetKind kind);
    template <typename T>
    static platform::AssetLoadOperationPtr LoadAssetAsync(const std::string& assetBundleName,
                                                          const std::string& assetName) {
        return LoadAssetAsync(assetBundleName, assetName, platform::AssetKindOf<T>::value);
    }
    // At once from a loaded pack; null for "" (the tables are not consulted), a pack or dependency that is
    // not loaded, or no asset of that name and kind.
    template <typename T>
    static std::shared_ptr<T> GetAsset(const std::string& assetBundleName, const std::string& assetName) {
        if (assetName.empty()) return nullptr;
        return Loader().GetAsset<T>(assetBundleName, assetName);
    }
    // Null while the pack or a dependency is missing; a recorded error of one of them comes back in error.
    static platform::AssetPackPtr GetLoadedAssetBundle(const std::string& name, std::string& error);

    // The packs of the current prepare task; the downloads finished since it began, at most
    // DownloadingMax - 1; the progress of the download polled last.
    static int DownloadingMax();
    static int DownloadingCurrent();
    static float DownloadingCurrentProg();

    // The current engine's pack loader, with the manager's address and counters hooked in.
    static platform::AssetPackLoader& Loader();

private:
    static platform::Task Prepare(bool firstOnly);
    static platform::Task ReloadFailed();
};

}  // namespace AssetBundles
