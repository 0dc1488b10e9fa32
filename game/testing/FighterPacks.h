#pragma once
// Asset packs for fighter tests, made from templates, clips, sounds and textures written in the test, served
// by a loopback content server and loaded by the asset-pack manager into a client with a loaded scene, the
// way a battle finds them. Without the fixture packs, so that a test owns every name it uses.
//
//   FighterPacks packs({FighterPacks::Pack("avatar", {"animation"}, {FighterPacks::Template("Body",
//   "{}")})}); ASSERT_EQ(packs.error, ""); auto* body = packs.Spawn(FileManager::LoadAvatar("Body"));
#include <string>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/services/CoroutineHub.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/BlankScene.h"
#include "game/testing/PackContent.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/PackFixtures.h"

class FighterPacks {
public:
    using Asset = platform::AssetPackEntry;

    static Asset Template(std::string name, std::string_view json) {
        return {std::move(name), platform::AssetKind::Template, platform::testing::Bytes(json)};
    }
    static Asset Clip(std::string name, std::string_view json = R"({"length": 1})") {
        return {std::move(name), platform::AssetKind::AnimationClip, platform::testing::Bytes(json)};
    }
    static Asset Sound(std::string name) {
        return {std::move(name), platform::AssetKind::AudioClip,
                platform::testing::Bytes(R"({"length": 1})")};
    }
    // A small PNG picture under the name.
    static Asset Picture(std::string name) {
        auto bytes =
            platform::files::ReadBytes(PackContent::FixtureFolder() / "texture3d_face/F_01_002_000.png");
        return {std::move(name), platform::AssetKind::Texture, bytes.ok() ? *bytes : std::vector<uint8_t>{}};
    }
    static platform::AssetPackContents Pack(std::string name, std::vector<std::string> dependencies,
                                            std::vector<Asset> assets) {
        return {std::move(name), std::move(dependencies), std::move(assets)};
    }

    explicit FighterPacks(std::vector<platform::AssetPackContents> packs)
        : content(std::move(packs), false), run(device.Path()) {
        if (!content.error.empty()) {
            error = content.error;
            return;
        }
        BlankScene::Load(run->Scenes());
        run->Step();
        AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content.CdnUrl());
        auto manifest = AssetBundles::AssetBundleManager::Initialize();
        if (!run.StepUntil([&] { return manifest->IsDone(); })) error = "manifest not loaded";
        platform::TaskHandle prepare = CoroutineHub::GetInstance()->RunTask(
            AssetBundles::AssetBundleManager::PrepareAllAssetBundle());
        if (!run.StepUntil([&] { return !prepare.IsRunning(); })) error = "packs not loaded";
        if (!AssetBundles::AssetBundleManager::FailedAssetBundles().empty()) error = "a pack failed";
        run.Log().Clear();
    }

    // A copy of the template in the loaded scene (null without a template).
    platform::SceneObject* Spawn(const FileManager::TemplatePtr& original) {
        return original ? run->Scenes().CloneObject(*original) : nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            run->Step();
    }
    // Steps until game time has moved on by `seconds`.
    void Seconds(double seconds) {
        double until = run->GetTime().GameTime() + seconds;
        while (run->GetTime().GameTime() < until - 1e-9)
            run->Step();
    }

    platform::testing::TempFolder device{"device"};
    PackContent content;
    PackContent::Run run;
    std::string error;
};
