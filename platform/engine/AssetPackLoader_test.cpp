/*
 * Runs the pack loader against a local HTTP server and a real engine, checking dependency loading,
 * reference counts, late and failed downloads, and reuse of the cache by a second run. The fixture
 * writes the packs and a manifest listing them into a folder the server serves, then starts an
 * engine on a separate data folder. Each test first loads the manifest, then asks for packs and
 * steps frames until no download is in flight. The server's request counts show what was fetched
 * and what came from the cache.
 */
#include "platform/engine/AssetPackLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/Crypto.h"
#include "platform/core/Files.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TextAsset.h"
#include "platform/testing/PackFixtures.h"
#include "platform/testing/StaticFileServer.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

using platform::testing::Bytes;
using platform::testing::FacePng;

using namespace std::chrono_literals;
using platform::testing::TempFolder;

// Member order matters: the server is built from the path of content_, so the folder must be
// declared before it. Both folders belong to the fixture, not to the engine, so a test can end one
// run and start another on the same server content and the same device data.
class AssetPackLoaderTest : public ::testing::Test {
protected:
    AssetPackLoaderTest() : server_(content_.Path()) {
        Add({"shared", {}, {{"Face", AssetKind::Texture, FacePng()}}});
        // The template's texture name, Face, is an asset of the shared pack, which is why avatar
        // lists shared as a dependency.
        Add({"avatar",
             {"shared"},
             {{"Notes", AssetKind::Text, Bytes("avatar notes")},
              {"PF", AssetKind::Template,
               Bytes(R"({"children": [{"name": "face", "mesh": {"mesh": "m", "materials": [{"shader": "s",
                        "mainTexture": "Face"}]}}]})")}}});
        // This pack downloads normally while its only dependency is refused, which separates a
        // failure of the pack from a failure of something it needs.
        Add({"needsGone", {"gone"}, {{"X", AssetKind::Text, Bytes("x")}}});
        Add({"gone", {}, {{"Y", AssetKind::Text, Bytes("y")}}});
        // The file does exist in the folder, so lifting the forced status later is enough to make
        // the same address succeed.
        server_.ForceStatus("/android/gone", 404);
        // Listed, but what the server holds is a picture.
        manifest_.push_back({"broken", "b0", {}});
        EXPECT_TRUE(files::WriteBytes(content_.Path() / "android/broken", FacePng()).ok());
        // Written last because it must list every entry pushed above: four from Add and the broken
        // one, five in all.
        auto manifest = WriteManifestPack("android", AssetPackManifest(manifest_));
        EXPECT_TRUE(files::WriteBytes(content_.Path() / "android/android", *manifest).ok());
        StartRun();
    }
    ~AssetPackLoaderTest() override { EndRun(); }

    void Add(AssetPackContents contents) {
        auto bytes = WriteAssetPack(contents);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        // The hash is taken from the packed bytes, so a pack with other content gets another cache
        // key.
        manifest_.push_back({contents.name, Md5Hex(*bytes), contents.dependencies});
        ASSERT_TRUE(files::WriteBytes(content_.Path() / "android" / contents.name, *bytes).ok());
    }

    // Both runs of a test use the same data folder, so whatever the first engine stored there is
    // present for the second. The base address ends in a slash because the loader appends the bare
    // pack name to it.
    void StartRun() {
        EngineOptions options;
        options.dataFolder = data_.Path() / "data";
        options.logToStderr = false;
        engine_ = std::make_unique<Engine>(options);
        log_ = std::make_unique<LogCapture>(&engine_->LogSinks());
        Loader().SetBaseUrl(server_.Url("/android/"));
    }
    // The log capture was given the engine's sinks, so it goes before the engine that owns them.
    void EndRun() {
        log_.reset();
        engine_.reset();
    }
    AssetPackLoader& Loader() { return engine_->Single<AssetPackLoader>(); }
    bool StepUntil(const std::function<bool()>& condition) {
        return platform::testing::StepUntilReal(*engine_, condition);
    }
    void InitializeManifest() {
        auto op = Loader().Initialize();
        ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
        ASSERT_TRUE(op->Error().empty()) << op->Error();
        ASSERT_TRUE(Loader().IsManifestLoaded());
    }
    bool Settled() { return Loader().DownloadsInFlight().empty(); }

    TempFolder content_{"content"};
    TempFolder data_{"device"};
    StaticFileServer server_;
    std::vector<AssetPackManifest::Entry> manifest_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<LogCapture> log_;
};

TEST_F(AssetPackLoaderTest, PacksLoadWithTheirDependenciesAndCountReferences) {
    EXPECT_FALSE(Loader().LoadPack("avatar")) << "nothing loads before the manifest";
    EXPECT_TRUE(log_->AnyContains("No pack manifest is loaded"));
    InitializeManifest();
    SceneObject* driver = engine_->Scenes().Find(AssetPackLoader::kDefaultDriverName);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetScene(), &engine_->Scenes().KeptScene());
    EXPECT_EQ(Loader().Manifest()->GetAllAssetPacks().size(), 5u);

    // One call puts both packs in flight, and each ends with one reference: avatar for the request
    // itself, shared as its dependency.
    ASSERT_TRUE(Loader().LoadPack("avatar"));
    EXPECT_TRUE(Loader().IsDownloading("avatar"));
    EXPECT_TRUE(Loader().IsDownloading("shared"));
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_TRUE(log_->Contains(LogLevel::Info, "Downloading avatar is done"));
    EXPECT_TRUE(log_->Contains(LogLevel::Info, "Downloading shared is done"));
    EXPECT_EQ(Loader().ReferenceCount("avatar"), 1);
    EXPECT_EQ(Loader().ReferenceCount("shared"), 1);

    auto notes = Loader().GetAsset<TextAsset>("avatar", "Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Text(), "avatar notes");
    EXPECT_EQ(Loader().GetAsset<SceneObject>("avatar", "Notes"), nullptr) << "wrong kind";
    EXPECT_EQ(Loader().GetAsset<TextAsset>("avatar", ""), nullptr) << "empty name";
    EXPECT_EQ(Loader().GetAsset<TextAsset>("avatar", "Missing"), nullptr);
    EXPECT_EQ(Loader().GetAsset<TextAsset>("weapon", "Notes"), nullptr) << "pack not loaded";
    EXPECT_NE(Loader().GetAsset<SceneObject>("avatar", "PF"), nullptr);

    // The count moves for the whole dependency set: avatar and shared go from 1 to 2, the first
    // unload brings them back to 1, and the second reaches 0 and drops both packs.
    Loader().LoadPack("avatar");
    EXPECT_EQ(Loader().ReferenceCount("avatar"), 2);
    EXPECT_EQ(Loader().ReferenceCount("shared"), 2);
    EXPECT_TRUE(Settled()) << "a loaded pack is not requested again";
    Loader().UnloadPack("avatar");
    EXPECT_EQ(Loader().ReferenceCount("avatar"), 1);
    Loader().UnloadPack("avatar");
    EXPECT_FALSE(Loader().IsLoaded("avatar"));
    EXPECT_FALSE(Loader().IsLoaded("shared"));
    EXPECT_EQ(Loader().GetAsset<TextAsset>("avatar", "Notes"), nullptr);
    EXPECT_EQ(engine_->Single<AssetPacks>().GetLoaded("avatar"), nullptr);
    EXPECT_EQ(server_.RequestCount("/android/avatar"), 1);
}

TEST_F(AssetPackLoaderTest, AsyncLoadFinishesOnlyOnceTheDependencyIsLoaded) {
    // The dependency arrives well after the pack itself.
    std::atomic<bool> release{false};
    auto shared = *files::ReadBytes(content_.Path() / "android/shared");
    // The handler holds the response back until the flag is set. It waits while the test keeps
    // stepping frames, so the flag is shared between threads and has to be atomic. The bytes are
    // captured by value, so the handler keeps its own copy.
    server_.Server().Handle("/android/shared", [&, shared](const LocalHttpRequest&) {
        while (!release)
            std::this_thread::sleep_for(1ms);
        return LocalHttpResponse::Bytes(shared);
    });
    InitializeManifest();
    auto op = Loader().LoadAssetAsync<TextAsset>("avatar", "Notes");
    ASSERT_TRUE(StepUntil([&] { return Loader().IsLoaded("avatar"); }));
    // The extra frames give the operation several polls in which it could finish too early.
    engine_->StepFrames(3);
    EXPECT_TRUE(Loader().IsDownloading("shared"));
    EXPECT_FALSE(op->IsDone()) << "the pack is loaded, its dependency is not";
    std::string error;
    EXPECT_EQ(Loader().GetLoadedPack("avatar", error), nullptr);
    EXPECT_EQ(Loader().GetAsset<TextAsset>("avatar", "Notes"), nullptr)
        << "nothing while a dependency is missing";

    release = true;
    // A task waiting on the operation goes on once it is done.
    bool resumed = false;
    // The lambda captures nothing and takes its state as parameters: the lambda object is gone
    // after this statement, while parameters are kept in the coroutine's own frame.
    engine_->Tasks().Start([](AssetLoadOperationPtr wait, bool* flag) -> Task {
        co_await wait;
        *flag = true;
    }(op, &resumed));
    ASSERT_TRUE(StepUntil([&] { return resumed; }));
    EXPECT_TRUE(op->Error().empty());
    ASSERT_NE(op->GetAsset<TextAsset>(), nullptr);
    EXPECT_EQ(op->GetAsset<TextAsset>()->Text(), "avatar notes");
    EXPECT_EQ(op->GetAsset<PixelTexture>(), nullptr);
}

TEST_F(AssetPackLoaderTest, FailuresAreRecordedPerPackAndAReloadTriesAgain) {
    int request = 0;
    // The counter gives each request its own query, so a retry that reused an old address would
    // show up as two equal queries.
    Loader().SetUrlBuilder([&](const std::string& base, const std::string& pack) {
        return base + pack + "?R=" + std::to_string(++request);
    });
    std::vector<std::pair<std::string, bool>> ended;
    Loader().onDownloadEnded = [&](const std::string& pack, bool loaded) {
        ended.emplace_back(pack, loaded);
    };
    InitializeManifest();

    Loader().LoadPack("broken");
    auto op = Loader().LoadAssetAsync<TextAsset>("needsGone", "X");
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    const auto& errors = Loader().DownloadErrors();
    ASSERT_EQ(errors.count("broken"), 1u);
    EXPECT_EQ(errors.at("broken"), "broken is not a valid asset bundle.");
    ASSERT_EQ(errors.count("gone"), 1u);
    // The request number is left out because it depends on how many addresses were built before.
    // Searching backwards from position 0 and expecting 0 is a starts-with test.
    const std::string goneUrl = server_.Url("/android/gone?R=");
    EXPECT_EQ(errors.at("gone").rfind("Failed downloading bundle gone from " + goneUrl, 0), 0u)
        << errors.at("gone");
    EXPECT_NE(errors.at("gone").find(": HTTP 404"), std::string::npos) << errors.at("gone");
    EXPECT_FALSE(Loader().IsLoaded("broken"));

    // The pack itself loaded, its dependency failed: the operation ends with the dependency's error.
    EXPECT_TRUE(Loader().IsLoaded("needsGone"));
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(op->Error(), errors.at("gone"));
    EXPECT_EQ(op->GetAsset<TextAsset>(), nullptr);
    EXPECT_EQ(Loader().GetAsset<TextAsset>("needsGone", "X"), nullptr);
    std::string error;
    EXPECT_EQ(Loader().GetLoadedPack("needsGone", error), nullptr);
    EXPECT_EQ(error, errors.at("gone"));
    EXPECT_NE(std::find(ended.begin(), ended.end(), std::make_pair(std::string("gone"), false)), ended.end());

    // Once the server has it, loading again succeeds with a fresh address.
    server_.ForceStatus("/android/gone", 0);
    // Only the dependency is requested again. The pack needsGone has stayed loaded since the first
    // attempt, so its asset becomes available as soon as gone arrives.
    Loader().LoadPack("gone");
    EXPECT_EQ(Loader().DownloadErrors().count("gone"), 0u) << "a new attempt replaces the old record";
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_TRUE(Loader().IsLoaded("gone"));
    ASSERT_NE(Loader().GetAsset<TextAsset>("needsGone", "X"), nullptr);
    std::vector<std::string> queries;
    for (auto& r : server_.Server().Requests())
        if (r.path == "/android/gone") queries.push_back(r.query);
    // One query comes from the refused attempt and one from the retry.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_NE(queries[0], queries[1]);
}

TEST_F(AssetPackLoaderTest, ASecondRunFetchesOnlyTheManifest) {
    InitializeManifest();
    Loader().LoadPack("avatar");
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    // Ending the run destroys the engine with its loaded packs and reference counts; only the
    // files in the data folder carry over.
    EndRun();

    StartRun();
    InitializeManifest();
    auto again = Loader().Initialize();  // a second scene asks again: the tables stay
    Loader().LoadPack("avatar");
    ASSERT_TRUE(StepUntil([&] { return Settled() && again->IsDone(); }));
    EXPECT_TRUE(Loader().IsLoaded("avatar"));
    EXPECT_TRUE(Loader().IsLoaded("shared"));
    EXPECT_NE(Loader().GetAsset<SceneObject>("avatar", "PF"), nullptr);
    // Two runs give two manifest requests, since the manifest is fetched afresh, but one request
    // per pack: the second run took both from the cache.
    EXPECT_EQ(server_.RequestCount("/android/android"), 2);
    EXPECT_EQ(server_.RequestCount("/android/avatar"), 1);
    EXPECT_EQ(server_.RequestCount("/android/shared"), 1);
    EXPECT_EQ(engine_->Scenes().FindAllOfType<Component>(true).size(), 1u) << "one driver object";
}

}  // namespace
}  // namespace platform
