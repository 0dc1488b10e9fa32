#pragma once
// Asset packs made by the pack builder from tests/fixtures/packs (plus packs or assets a test adds), served
// by a loopback content server under "android/", and client runs on one device folder, so that a second
// run finds what the first one cached.
//
//   PackContent content;
//   PackContent::Run run(device.Path());
//   AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content.CdnUrl());
//   ASSERT_TRUE(run.StepUntil([&] { return ...; }));
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/fighters/FighterTemplateTypes.h"
#include "game/lobby/story/EventMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/SceneList.h"
#include "platform/core/Files.h"
#include "platform/engine/AssetPackFormat.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/testing/PackFixtures.h"
#include "platform/testing/StaticFileServer.h"
#include "platform/testing/TestEngine.h"
#include "tools/pack_builder/PackBuilder.h"

class PackContent {
public:
    static std::filesystem::path FixtureFolder() {
        return std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/packs";
    }

    // The fixture packs, each extra pack added (or, with the name of a fixture pack, merged into it).
    explicit PackContent(std::vector<platform::AssetPackContents> extra = {}, bool withFixtures = true)
        : server(root.Path()) {
        std::vector<platform::AssetPackContents> packs;
        if (withFixtures)
            for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder()))
                if (entry.is_directory()) {
                    auto contents = PackBuilder::ReadPackFolder(entry.path());
                    if (contents.ok()) packs.push_back(std::move(contents).value());
                }
        for (auto& add : extra) {
            auto same = std::find_if(packs.begin(), packs.end(), [&](auto& p) { return p.name == add.name; });
            if (same == packs.end()) {
                packs.push_back(std::move(add));
                continue;
            }
            for (auto& asset : add.assets)
                same->assets.push_back(std::move(asset));
        }
        auto made = PackBuilder::Build(std::move(packs));
        if (!made.ok()) {
            error = made.error();
            return;
        }
        built = std::move(made).value();
        auto written = PackBuilder::Write(built, root.Path() / "android");
        if (!written.ok()) error = written.error();
    }

    // The content address as the client information gives it ("cdnurl"), ending in "/".
    std::string CdnUrl() const { return server.Url("/"); }
    std::string PackPath(const std::string& pack) const { return "/android/" + pack; }
    int Requests(const std::string& pack) const { return server.RequestCount(PackPath(pack)); }
    // Requests for any pack but the manifest.
    int PackRequests() const { return server.TotalRequests() - Requests("android"); }
    // The query text of every request for the pack, in order.
    std::vector<std::string> Queries(const std::string& pack) {
        std::vector<std::string> out;
        for (const auto& r : server.Server().Requests())
            if (r.path == PackPath(pack)) out.push_back(r.query);
        return out;
    }
    std::vector<std::string> PackNames() const {
        std::vector<std::string> names;
        for (const auto& p : built.packs)
            names.push_back(p.name);
        return names;
    }

    // A client on the device folder: its own engine with virtual time, the scene list and the model
    // and screen component types registered.
    class Run : public platform::testing::DeviceRun {
    public:
        explicit Run(const std::filesystem::path& device) : DeviceRun(device) {
            RegisterFighterTemplateTypes((**this).Single<platform::TemplateComponents>());
            EventMode::RegisterTemplateType((**this).Single<platform::TemplateComponents>());
            RegisterScreenTemplateTypes((**this).Single<platform::TemplateComponents>());
            SceneList::RegisterScenes((**this).Scenes());
        }
        bool StepUntil(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
            return DeviceRun::StepUntil(condition, timeout);
        }
    };

    platform::testing::TempFolder root{"content"};
    platform::StaticFileServer server;
    PackBuilder::Output built;
    // Empty unless the packs could not be made.
    std::string error;
};
