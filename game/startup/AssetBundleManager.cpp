/*
 * Downloads asset packs through the engine's pack loader and keeps the progress counters and
 * failure list for them. Loader() configures the loader on first use, and the other calls reach it
 * that way. A prepare task walks the manifest's pack list, waiting for downloads in flight before
 * it asks for the next pack, then hands over to a loop that retries failures with growing delays.
 * The counters live in one state object per engine, which the loader's callbacks update while the
 * task is suspended. The manifest must be loaded first, or a prepare task ends without doing
 * anything.
 */
#include "game/startup/AssetBundleManager.h"

#include <algorithm>
#include <map>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace AssetBundles {

namespace {

// The class-wide state, kept per engine.
struct ManagerState {
    // Set once the loader has its callbacks, so that repeated Loader() calls do not install them
    // again.
    bool hooked = false;
    std::string baseUrl;
    bool hasSource = false;
    int downloadingMax = 0;
    int downloadingCurrent = 0;
    float downloadingCurrentProg = 0;
    // Downloads count only while a prepare task runs: the manifest's own download is no pack of it.
    int preparing = 0;
    // Filled only when the retry loop has ended; empty while a prepare task is still running.
    std::vector<std::string> failed;
};

// Marks a prepare task under way for as long as its frame lives, however it ends.
class Preparing {
public:
    Preparing() { ++platform::Engine::Require().Single<ManagerState>().preparing; }
    // Looks the state up without requiring it, because a suspended task's frame can be destroyed
    // when no engine is current; then there is nothing left to count down.
    ~Preparing() {
        if (platform::Engine* engine = platform::Engine::Current())
            if (ManagerState* state = engine->Find<ManagerState>()) --state->preparing;
    }
    // A copy would count down a second time without having counted up.
    Preparing(const Preparing&) = delete;
    Preparing& operator=(const Preparing&) = delete;
};

ManagerState& State() {
    return platform::Engine::Require().Single<ManagerState>();
}

// {"avatar", "voice"} becomes "avatar, voice"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

const std::vector<std::string>& AssetBundleManager::FirstAssetBundles() {
    static const std::vector<std::string> names = {"animation",      "avatar", "language", "texture3d_face",
                                                   "texture3d_hair", "voice",  "weapon"};
    return names;
}

platform::AssetPackLoader& AssetBundleManager::Loader() {
    platform::Engine& engine = platform::Engine::Require();
    auto& loader = engine.Single<platform::AssetPackLoader>();
    ManagerState& state = engine.Single<ManagerState>();
    // The flag and the loader both belong to the engine, so a new engine starts unhooked and gets
    // its own configuration.
    if (!state.hooked) {
        state.hooked = true;
        loader.SetManifestPackName(kPlatformFolder);
        loader.SetHighPriority(true);
        loader.SetUrlBuilder([](const std::string& base, const std::string& pack) {
            // With a draw of 512, pack "voice" is requested as the base address followed by
            // "voice?R=512".
            int r = platform::Engine::Require().ClockRandom().Range(0, kRandomQueryBound);
            return base + pack + "?R=" + std::to_string(r);
        });
        // Unlike the count below, progress is recorded for whichever download reports it, whether
        // or not a prepare task is running.
        loader.onDownloadProgress = [](const std::string&, float progress) {
            State().downloadingCurrentProg = progress;
        };
        // Dependencies and re-loads count too, so the counter is held one short of the total.
        loader.onDownloadEnded = [](const std::string&, bool) {
            ManagerState& s = State();
            if (s.preparing == 0 || s.downloadingMax <= 0) return;
            // With a total of 7 the counter goes 1 to 6 and stays at 6 however many more downloads
            // end; with a total of 1 it stays at 0. Failed downloads count as well, since the
            // success flag is not looked at.
            if (++s.downloadingCurrent >= s.downloadingMax) s.downloadingCurrent = s.downloadingMax - 1;
        };
    }
    return loader;
}

void AssetBundleManager::SetSourceAssetBundleURL(const std::string& absolutePath) {
    ManagerState& state = State();
    state.baseUrl = absolutePath + kPlatformFolder + "/";
    // Kept apart from the address because an empty path still yields "android/" as the base;
    // testing the base for emptiness would not tell whether a source is known.
    state.hasSource = !absolutePath.empty();
    Loader().SetBaseUrl(state.baseUrl);
}

const std::string& AssetBundleManager::BaseDownloadingURL() {
    return State().baseUrl;
}

bool AssetBundleManager::HasSourceAssetBundleURL() {
    return State().hasSource;
}

platform::ManifestLoadOperationPtr AssetBundleManager::Initialize() {
    return Loader().Initialize(kManagerObjectName);
}

bool AssetBundleManager::isInitDone() {
    return Loader().IsManifestLoaded();
}

void AssetBundleManager::LoadAssetBundle(const std::string& name) {
    Loader().LoadPack(name);
}

platform::AssetLoadOperationPtr AssetBundleManager::LoadAssetAsync(const std::string& assetBundleName,
                                                                   const std::string& assetName,
                                                                   platform::AssetKind kind) {
    platform::Log::Info("[AssetBundleManager] Loading " + assetName + " from " + assetBundleName + " bundle");
    return Loader().LoadAssetAsync(assetBundleName, assetName, kind);
}

platform::AssetPackPtr AssetBundleManager::GetLoadedAssetBundle(const std::string& name, std::string& error) {
    return Loader().GetLoadedPack(name, error);
}

int AssetBundleManager::DownloadingMax() {
    return State().downloadingMax;
}
int AssetBundleManager::DownloadingCurrent() {
    return State().downloadingCurrent;
}
float AssetBundleManager::DownloadingCurrentProg() {
    return State().downloadingCurrentProg;
}

const std::vector<std::string>& AssetBundleManager::FailedAssetBundles() {
    return State().failed;
}

platform::Task AssetBundleManager::PrepareAllAssetBundle() {
    return Prepare(false);
}

platform::Task AssetBundleManager::PrepareFirstAssetBundle() {
    return Prepare(true);
}

platform::Task AssetBundleManager::Prepare(bool firstOnly) {
    platform::AssetPackLoader& loader = Loader();
    if (!loader.IsManifestLoaded()) co_return;
    Preparing preparing;
    // Copied: a manifest loaded again meanwhile must not pull the list from under the loop.
    const std::vector<std::string> names = loader.Manifest()->GetAllAssetPacks();
    const auto& first = FirstAssetBundles();
    ManagerState& state = State();
    // The first-pack total comes from the fixed list, not from how many of those names the
    // manifest holds.
    state.downloadingMax = static_cast<int>(firstOnly ? first.size() : names.size());
    state.downloadingCurrent = 0;
    state.failed.clear();
    for (const auto& name : names) {
        // One pack (with its dependencies) at a time.
        while (!loader.DownloadsInFlight().empty())
            co_await platform::NextFrame{};
        // The loop runs over the manifest's names, so a first pack that the manifest does not list
        // is never requested here.
        if (firstOnly && std::find(first.begin(), first.end(), name) == first.end()) continue;
        LoadAssetBundle(name);
    }
    // The last pack requested may still be downloading at this point; the retry loop also waits
    // for it before it ends.
    co_await ReloadFailed();
}

platform::Task AssetBundleManager::ReloadFailed() {
    platform::AssetPackLoader& loader = Loader();
    const platform::Time& time = platform::Engine::Require().GetTime();
    struct Reload {
        int done = 0;
        double at = -1;  // real time of the next re-load; unset until the failure is first seen
    };
    std::map<std::string, Reload> reloads;
    for (;;) {
        const double now = time.RealtimeSinceStartup();
        bool pending = false;
        // Copied: a re-load drops the pack's record from the table.
        const auto errors = loader.DownloadErrors();
        for (const auto& [name, error] : errors) {
            // A pack seen failing for the first time gets a fresh entry here: no re-loads done and
            // no time set.
            Reload& r = reloads[name];
            // Used up its re-loads. It no longer counts as pending, so its lasting error cannot
            // keep the loop alive.
            if (r.done >= kMaxReloads) continue;
            pending = true;
            if (r.at < 0) {
                // Doubles with each re-load already done: 1, 2, 4 and 8 seconds before the first
                // to fourth, at least 15 seconds of waiting for a pack that fails every time.
                double delay = kFirstReloadDelaySeconds;
                for (int i = 0; i < r.done; ++i)
                    delay *= kReloadDelayGrowth;
                r.at = now + delay;
            } else if (now >= r.at) {
                platform::Log::Warning(error);
                ++r.done;
                // Cleared so that the next failure is scheduled afresh, with the longer delay,
                // from the moment it is noticed.
                r.at = -1;
                LoadAssetBundle(name);
            }
        }
        // Downloads in flight keep the loop going even when no re-load is pending, because one of
        // them may still fail and add an error to handle.
        if (!pending && loader.DownloadsInFlight().empty()) break;
        co_await platform::NextFrame{};
    }
    ManagerState& state = State();
    state.failed.clear();
    // Reads the loader's whole error table, so a pack requested outside this task is listed too if
    // its error is still recorded.
    for (const auto& [name, error] : loader.DownloadErrors())
        state.failed.push_back(name);
    if (!state.failed.empty())
        platform::Log::Error("Asset bundles still failing after " + std::to_string(kMaxReloads) +
                             " re-loads: " + Joined(state.failed));
}

}  // namespace AssetBundles
