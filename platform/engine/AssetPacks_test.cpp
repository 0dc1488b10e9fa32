/*
 * Runs the asset pack cache and loader end to end, against a local file server for downloads and
 * against in-memory archives for loading. The download tests publish bytes into a content folder,
 * start client runs on a separate data folder, and step the engine until the download is done.
 * Ending one run and starting another on the same data folder leaves only the stored files to
 * carry over, which is how cache hits are told from packs still loaded. The server's request
 * counts show whether a pack really travelled again.
 */
#include "platform/engine/AssetPacks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/Files.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SpriteAtlasData.h"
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
using platform::testing::TestEngine;

// Gives the archive bytes of a pack with no dependencies and one text asset, Greeting. Equal
// arguments must give equal bytes: the damaged copy test builds the pack a second time and
// compares it with the stored file.
std::vector<uint8_t> PackBytes(const std::string& name, const std::string& text = "hello") {
    AssetPackContents c{name, {}, {{"Greeting", AssetKind::Text, Bytes(text)}}};
    return *WriteAssetPack(c);
}

// One run of the client on a data folder that outlives it.
class ClientRun : public platform::testing::DeviceRun {
public:
    using DeviceRun::DeviceRun;
    // The first dereference reaches the base run and the second its engine, which holds the one
    // AssetPacks object of this run. The reference must not be used after the run ends.
    AssetPacks& Packs() { return (**this).Single<AssetPacks>(); }
    // Downloads move forward only while the engine steps, so waiting without stepping would never
    // end. Callers assert the result before they look at the pack or its errors.
    bool Finish(const PendingOperationPtr& op) {
        return StepUntil([&] { return op->IsDone(); });
    }
};

class AssetPacksDownloadTest : public ::testing::Test {
protected:
    // The server reads from the content folder, so content_ has to be declared before server_:
    // members are built in declaration order and destroyed in reverse, which keeps the folder
    // there for the server's whole life.
    AssetPacksDownloadTest() : server_(content_.Path()) {}
    // Publishing to the same path again replaces what the server hands out, which is how a test
    // changes a pack between two runs. A failed ASSERT leaves only this helper, with the test
    // marked as failed.
    void Publish(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(files::WriteBytes(content_.Path() / path, bytes).ok());
    }
    std::filesystem::path Data() const { return data_.Path() / "data"; }

    TempFolder content_{"content"};
    TempFolder data_{"device"};
    StaticFileServer server_;
};

TEST_F(AssetPacksDownloadTest, UnchangedHashLoadsFromTheCacheAndANewHashDownloadsAgain) {
    Publish("android/avatar", PackBytes("avatar", "first"));
    // The address carries a query, yet the request counts below are asked for by path alone, so
    // the count has to ignore the query.
    const std::string url = server_.Url("/android/avatar?R=17");
    {
        ClientRun run(Data());
        auto download = run.Packs().DownloadCached(url, "h1", "avatar", true);
        EXPECT_FALSE(download->IsDone());
        ASSERT_TRUE(run.Finish(download));
        EXPECT_TRUE(download->Error().empty()) << download->Error();
        ASSERT_NE(download->Pack(), nullptr);
        EXPECT_FALSE(download->FromCache());
        EXPECT_EQ(download->Progress(), 1.0f);
        EXPECT_EQ(download->Pack()->LoadAsset<TextAsset>("Greeting")->Text(), "first");
        EXPECT_TRUE(run.Packs().IsCached("avatar", "h1"));
        // The download and the loaded list share one pack object; the comparison is of pointers,
        // not of contents.
        EXPECT_EQ(run.Packs().GetLoaded("avatar"), download->Pack());
        // It went to its cache file as it arrived: no partial file is left beside it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(run->PersistentData().Root()))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    EXPECT_EQ(server_.RequestCount("/android/avatar"), 1);

    // A second run: the same hash comes from the device, although the server now has other bytes.
    Publish("android/avatar", PackBytes("avatar", "second"));
    {
        ClientRun run(Data());
        auto download = run.Packs().DownloadCached(url, "h1", "avatar");
        EXPECT_FALSE(download->IsDone()) << "even a cached pack finishes in a poll, as a transfer would";
        // One step is enough for a cached pack, whereas a transfer needs StepUntil.
        run->Step();
        ASSERT_TRUE(download->IsDone());
        EXPECT_TRUE(download->FromCache());
        EXPECT_EQ(download->Pack()->LoadAsset<TextAsset>("Greeting")->Text(), "first");
    }
    EXPECT_EQ(server_.RequestCount("/android/avatar"), 1);

    // A new hash downloads again and replaces the stored copy.
    {
        ClientRun run(Data());
        auto download = run.Packs().DownloadCached(url, "h2", "avatar");
        ASSERT_TRUE(run.Finish(download));
        EXPECT_FALSE(download->FromCache());
        EXPECT_EQ(download->Pack()->LoadAsset<TextAsset>("Greeting")->Text(), "second");
        EXPECT_TRUE(run.Packs().IsCached("avatar", "h2"));
        // A pack name keeps one stored hash: storing h2 removes h1, so going back to h1 would need
        // another request.
        EXPECT_FALSE(run.Packs().IsCached("avatar", "h1"));
    }
    EXPECT_EQ(server_.RequestCount("/android/avatar"), 2);

    // Without a hash the pack is always fetched and never stored.
    Publish("android/android", PackBytes("android"));
    // Each pass uses its own run because a loaded pack blocks another of the same name. Within one
    // run the second download could not register android.
    for (int i = 0; i < 2; ++i) {
        ClientRun run(Data());
        auto download = run.Packs().Download(server_.Url("/android/android"), "android");
        ASSERT_TRUE(run.Finish(download));
        ASSERT_NE(download->Pack(), nullptr);
    }
    EXPECT_EQ(server_.RequestCount("/android/android"), 2);
    EXPECT_FALSE(files::Exists(Data() / AssetPacks::kCacheFolder / "android"));
}

TEST_F(AssetPacksDownloadTest, FailedTransfersAndFilesThatAreNoPackAreClearFailures) {
    auto good = PackBytes("avatar");
    // Cutting the last 30 bytes gives a transfer that succeeds in full but carries an incomplete
    // archive, so the failure has to come from reading the pack.
    Publish("truncated",
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() - 30)));
    Publish("foreign", FacePng());
    Publish("other", PackBytes("weapon"));
    // The file does exist and is a good pack; the 404 comes from the forced status alone.
    Publish("missing", good);
    server_.ForceStatus("/missing", 404);
    // Transfer failures and content failures are reported apart, through Error() and PackError().
    // An empty transferError demands an empty Error(), while an empty packError just skips the
    // check.
    struct Case {
        const char* path;
        const char* transferError;  // empty when the bytes arrived
        const char* packError;
    };
    const Case cases[] = {
        {"/missing", "404", ""},
        {"/truncated", "", "not a pack archive"},
        {"/foreign", "", "not a pack archive"},
        {"/other", "", "holds pack weapon, not avatar"},
    };
    // The cases share one run, one hash and one expected name on purpose. If a failed case left
    // anything stored or loaded under avatar, the following case would meet it.
    ClientRun run(Data());
    for (auto& c : cases) {
        auto download = run.Packs().DownloadCached(server_.Url(c.path), "abc", "avatar");
        ASSERT_TRUE(run.Finish(download)) << c.path;
        EXPECT_EQ(download->Pack(), nullptr) << c.path;
        if (*c.transferError) {
            EXPECT_NE(download->Error().find(c.transferError), std::string::npos) << download->Error();
        } else {
            EXPECT_TRUE(download->Error().empty()) << c.path << ": " << download->Error();
        }
        if (*c.packError) {
            EXPECT_NE(download->PackError().find(c.packError), std::string::npos) << download->PackError();
        }
        EXPECT_FALSE(run.Packs().IsCached("avatar", "abc")) << c.path;
        EXPECT_EQ(run.Packs().GetLoaded("avatar"), nullptr);
    }
}

TEST_F(AssetPacksDownloadTest, DamagedCacheCopyIsFetchedAgain) {
    Publish("avatar", PackBytes("avatar"));
    // Plants unreadable bytes where the cache looks for this pack, folder, then pack name, then
    // hash as the file name, before the run starts.
    ASSERT_TRUE(
        files::WriteBytes(Data() / AssetPacks::kCacheFolder / "avatar" / "h1", Bytes("PK\x03\x04 junk"))
            .ok());
    ClientRun run(Data());
    auto download = run.Packs().DownloadCached(server_.Url("/avatar"), "h1", "avatar");
    ASSERT_TRUE(run.Finish(download));
    EXPECT_FALSE(download->FromCache());
    ASSERT_NE(download->Pack(), nullptr);
    EXPECT_TRUE(run.Log().AnyContains("Cached pack avatar is damaged"));
    EXPECT_EQ(server_.RequestCount("/avatar"), 1);
    // The fresh download must overwrite the bad copy under the same hash, or the next run would
    // fetch again.
    EXPECT_EQ(*files::ReadBytes(Data() / AssetPacks::kCacheFolder / "avatar" / "h1"), PackBytes("avatar"));
}

TEST_F(AssetPacksDownloadTest, ClearingTheCacheForcesANewDownloadAndFailsWhileOneIsStored) {
    Publish("avatar", PackBytes("avatar"));
    ClientRun run(Data());
    ASSERT_TRUE(run.Finish(run.Packs().DownloadCached(server_.Url("/avatar"), "h1", "avatar")));
    ASSERT_TRUE(run.Packs().IsCached("avatar", "h1"));
    // Frees the name avatar, since the second download below could not register its pack while the
    // first is loaded.
    run.Packs().GetLoaded("avatar")->Unload(true);

    Status cleared = run.Packs().ClearCache();
    EXPECT_TRUE(cleared.ok()) << cleared.error();
    EXPECT_FALSE(run.Packs().IsCached("avatar", "h1"));
    EXPECT_TRUE(run.Packs().ClearCache().ok()) << "clearing an empty cache succeeds";

    server_.SetThrottle(16, 20ms);
    auto again = run.Packs().DownloadCached(server_.Url("/avatar"), "h1", "avatar");
    // No step runs between starting the download and this call, so the download is still in
    // progress whatever the transfer speed.
    Status busy = run.Packs().ClearCache();
    EXPECT_FALSE(busy.ok());
    EXPECT_NE(busy.error().find("avatar is being downloaded"), std::string::npos);
    // The refused clearing must not disturb the running download, which still completes with its
    // own request.
    ASSERT_TRUE(run.Finish(again));
    EXPECT_EQ(server_.RequestCount("/avatar"), 2);
    EXPECT_TRUE(run.Packs().ClearCache().ok());
}

TEST(AssetPacksTest, AssetsLoadByNameAndKind) {
    TestEngine engine;
    AssetPacks& packs = engine->Single<AssetPacks>();
    AssetPackContents texture{"texture_icon", {}, {{"Sheet", AssetKind::Texture, FacePng()}}};
    // Icons appears twice with different kinds, so an asset is found by name and kind together.
    // The three assets yield two names in GetAllAssetNames. The atlas names Sheet, which is found
    // only in texture_icon, the pack listed as a dependency.
    AssetPackContents icon{
        "icon",
        {"texture_icon"},
        {{"Icons", AssetKind::Atlas,
          Bytes(R"({"texture": "Sheet", "sprites": [{"name": "a", "x": 1, "width": 2, "height": 1}]})")},
         {"Icons", AssetKind::Template, Bytes("{}")},
         {"Notes", AssetKind::Text, Bytes("text")}}};
    ASSERT_TRUE(packs.LoadFromMemory(*WriteAssetPack(texture)).ok());
    auto loaded = packs.LoadFromMemory(*WriteAssetPack(icon));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    AssetPackPtr pack = *loaded;

    auto duplicate = packs.LoadFromMemory(*WriteAssetPack(icon));
    EXPECT_FALSE(duplicate.ok());
    EXPECT_NE(duplicate.error().find("already loaded"), std::string::npos);

    auto atlas = pack->LoadAsset<SpriteAtlasData>("Icons");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->name, "Icons");
    ASSERT_NE(atlas->texture, nullptr) << "the texture comes from the dependency";
    EXPECT_EQ(atlas->texture->Width(), 4);
    ASSERT_NE(atlas->GetSprite("a"), nullptr);
    EXPECT_EQ(atlas->GetSprite("a")->x, 1);
    EXPECT_EQ(atlas->GetSprite("b"), nullptr);

    EXPECT_EQ(pack->LoadAsset<TextAsset>("Notes")->Text(), "text");
    // Repeated loads give the same object while it is held, not equal copies.
    EXPECT_EQ(pack->LoadAsset<TextAsset>("Notes"), pack->LoadAsset<TextAsset>("Notes"));
    EXPECT_EQ(pack->LoadAsset<PixelTexture>("Notes"), nullptr) << "wrong kind";
    EXPECT_EQ(pack->LoadAsset<TextAsset>(""), nullptr) << "empty name";
    EXPECT_EQ(pack->LoadAsset<TextAsset>("Missing"), nullptr);
    EXPECT_EQ(pack->GetAllAssetNames(), (std::vector<std::string>{"Icons", "Notes"}));

    auto objectTemplate = pack->LoadAsset<SceneObject>("Icons");
    ASSERT_NE(objectTemplate, nullptr);
    pack->Unload(true);
    EXPECT_TRUE(pack->IsUnloaded());
    EXPECT_EQ(packs.GetLoaded("icon"), nullptr);
    EXPECT_EQ(pack->LoadAsset<TextAsset>("Notes"), nullptr);
    // Destruction is checked after a step, so the test does not rely on Unload destroying the
    // template at once.
    engine->Step();
    EXPECT_TRUE(objectTemplate->IsDestroyed()) << "unloading with its objects destroys the templates";
    EXPECT_NE(atlas->texture, nullptr) << "what was handed out stays usable";
    // Only icon was unloaded; texture_icon is still loaded and can serve the new pack as its
    // dependency.
    EXPECT_TRUE(packs.LoadFromMemory(*WriteAssetPack(icon)).ok()) << "the name is free again";
}

}  // namespace
}  // namespace platform
