/*
 * Decides at boot whether the packs can be fetched ahead of the title, and fetches them if so.
 * InitResource runs as a task from Start: it settles the content address, loads the manifest with
 * retries, then prepares the packs. Each of its exits goes through OpenTitle, so giving up on the
 * manifest still leads to the title.
 */
#include "game/startup/GameInit.h"

#include <string>

#include "game/data/player/ClientData.h"
#include "game/startup/AssetBundleManager.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"

namespace {
using Manager = AssetBundles::AssetBundleManager;
}

void GameInit::BuildScene(platform::Scene&) {
    platform::CreateObject("GameInit")->AddComponent<GameInit>();
}

void GameInit::Start() {
    RunTask(InitResource());
}

void GameInit::OpenTitle() {
    platform::Scenes().LoadScene(1);
}

platform::Task GameInit::InitResource() {
    // A client information reply earlier in the run names the content address; nothing else does.
    if (!Manager::HasSourceAssetBundleURL()) {
        const auto& info = ClientData::instance().clientInfo;
        if (info && !info->cdnurl.empty()) Manager::SetSourceAssetBundleURL(info->cdnurl);
    }
    if (!Manager::HasSourceAssetBundleURL()) {
        platform::Log::Info("No content address yet: the asset packs are fetched after log-in");
        OpenTitle();
        co_return;
    }
    // If the manifest is already in, the loop below is skipped and this operation is not awaited.
    platform::ManifestLoadOperationPtr manifest = Manager::Initialize();
    int attempts = 1;
    double retryAfter = kFirstRetrySeconds;
    while (!Manager::isInitDone()) {
        co_await manifest;
        // An operation that ended with neither an error nor the manifest in place is awaited again
        // and not counted as an attempt.
        if (Manager::isInitDone() || manifest->Error().empty()) continue;
        if (attempts >= kMaxManifestAttempts) {
            platform::Log::Error("The asset pack manifest could not be loaded: " + manifest->Error());
            OpenTitle();
            co_return;
        }
        platform::Log::Warning(manifest->Error());
        co_await platform::DelayRealSeconds{retryAfter};
        // With three attempts the waits are 1 and then 2 seconds; the third failure leaves above
        // without a wait.
        retryAfter *= 2;
        ++attempts;
        manifest = Manager::Initialize();
    }
    co_await Manager::PrepareAllAssetBundle();
    OpenTitle();
}
