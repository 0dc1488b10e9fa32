#pragma once
// Packs from a loopback content server for a test with several clients on the in-process realtime
// service: each client prepares every pack with the fighter component types registered, the rig stepped
// with real pauses while the content server answers.
//
//   for (int i = 0; i < rig.Count(); ++i)
//       ASSERT_EQ(RigPacks::Prepare(rig, i, content.CdnUrl(), std::chrono::seconds(30)), "");
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/fighters/FighterTemplateTypes.h"
#include "game/services/CoroutineHub.h"
#include "game/startup/AssetBundleManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/testing/MultiplayerRig.h"

namespace RigPacks {

// Rounds of the rig with a pause for the loopback content server, until the condition holds; false once
// `limit` has passed.
inline bool StepReal(platform::testing::MultiplayerRig& rig, const std::function<bool()>& condition,
                     std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        rig.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// On client i: the fighter component types, then the manifest and every pack of the content server at
// `cdnUrl`. What went wrong, or empty.
inline std::string Prepare(platform::testing::MultiplayerRig& rig, int i, const std::string& cdnUrl,
                           std::chrono::seconds limit) {
    platform::TaskHandle prepare;
    platform::ManifestLoadOperationPtr manifest;
    rig.With(i, [&] {
        RegisterFighterTemplateTypes(platform::Engine::Require().Single<platform::TemplateComponents>());
        AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(cdnUrl);
        manifest = AssetBundles::AssetBundleManager::Initialize();
    });
    const auto loaded = [&] { return manifest->IsDone(); };
    if (!StepReal(rig, loaded, limit)) return "client " + std::to_string(i) + ": no manifest";
    rig.With(i, [&] {
        prepare = CoroutineHub::GetInstance()->RunTask(
            AssetBundles::AssetBundleManager::PrepareAllAssetBundle());
    });
    const auto prepared = [&] { return !prepare.IsRunning(); };
    if (!StepReal(rig, prepared, limit))
        return "client " + std::to_string(i) + ": the packs are still loading";
    bool failed = false;
    rig.With(i, [&] { failed = !AssetBundles::AssetBundleManager::FailedAssetBundles().empty(); });
    return failed ? "client " + std::to_string(i) + ": packs failed" : "";
}

}  // namespace RigPacks
