/*
 * Exercises banner loading end to end: a local content server answers the requests, a temporary
 * folder holds the disk copies and the engine is stepped by hand. Requests start inside
 * DownloadImg but finish only while the engine steps, so the tests ask, step until the texture has
 * no pending address and then look at the picture, the files and the server's request count.
 * Fixture pictures of different widths tell which request ended up on the texture.
 */
#include "game/device/DownloadImgManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Files.h"
#include "platform/engine/FileAddress.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextureImage.h"
#include "tools/content_server/ContentServer.h"

namespace {

using platform::LogLevel;

std::filesystem::path BannerFixtures() {
    return std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/content/banner";
}

std::vector<uint8_t> FixtureBytes(const std::string& name) {
    return platform::files::ReadBytes(BannerFixtures() / name).value();
}

class DownloadImgManagerTest : public ::testing::Test {
protected:
    // The members below are built before this body runs, so the engine and the server already
    // exist when the scene objects are created.
    DownloadImgManagerTest() {
        EXPECT_TRUE(content.PublishBanners(BannerFixtures()));
        texture = platform::CreateObject("img0")->AddComponent<platform::TextureImage>();
        loading = platform::CreateObject("loading");
        loading->SetActive(false);
    }

    // Asks for the instance each time, which also creates it on the first call in a test.
    DownloadImgManager& manager() { return *DownloadImgManager::GetInstance(); }
    std::filesystem::path Data() { return engine->PersistentData().Root(); }
    std::filesystem::path DiskCopy(const std::string& url) {
        return Data() / "banner" / DownloadImgManager::CacheFileName(url);
    }
    // Width of the picture the texture shows; 0 for none. The two fixtures are 8 and 6 pixels wide.
    int ShownWidth() const { return texture->MainTexture() ? texture->MainTexture()->Width() : 0; }
    bool StepUntilIdle() {
        // Load clears the pending address just before it sets the picture, with no wait in
        // between, so once this turns false the picture is applied. A failed download clears it as
        // well, so idle alone does not mean success.
        return engine.StepUntil([&] { return !manager().IsDownloading(texture); });
    }
    // The picture answered after a pause, so that a later request can overtake it.
    std::string SlowBanner(const std::string& name, std::chrono::milliseconds pause) {
        std::vector<uint8_t> bytes = FixtureBytes(name);
        const std::string path = "/slow/" + name;
        // The handler keeps its own copy of the bytes and the pause, since it runs after this
        // function has returned.
        content.Files().Server().Handle(path, [bytes, pause](const platform::LocalHttpRequest&) {
            std::this_thread::sleep_for(pause);
            platform::LocalHttpResponse response;
            response.body = bytes;
            response.contentType = "image/png";
            return response;
        });
        return content.Files().Url(path);
    }

    // A space, '#' and '%' in the data folder's path must not keep the disk copies from reading back.
    platform::testing::TempFolder device{"my device #1 %41"};
    // Declared after the folder it runs in, so it is built later and destroyed earlier than that
    // folder.
    platform::testing::DeviceRun engine{device.Path()};
    platform::testing::TempFolder root{"content"};
    ContentServer content{root.Path()};
    platform::TextureImage* texture = nullptr;
    platform::SceneObject* loading = nullptr;
};

TEST_F(DownloadImgManagerTest, ADownloadIsShownAndKeptOnDiskAsItCame) {
    const std::string url = content.BannerUrl("loading1.png");
    // Starts hidden to show that a request switches the texture's object on.
    texture->Object().SetActive(false);
    manager().DownloadImg(url, texture, loading, false);
    // These hold without a single engine step, because Load runs up to its first wait inside the
    // DownloadImg call.
    EXPECT_TRUE(texture->Object().ActiveSelf());
    EXPECT_TRUE(loading->ActiveSelf());
    EXPECT_TRUE(manager().IsDownloading(texture));

    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(ShownWidth(), 8);
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_EQ(platform::files::ReadBytes(DiskCopy(url)).value(), FixtureBytes("loading1.png"));
    // The request did not ask for a memory copy, so only the file remains.
    EXPECT_TRUE(manager().GetBannerList().empty());
    EXPECT_EQ(content.BannerRequests("loading1.png"), 1);
}

TEST_F(DownloadImgManagerTest, ADiskCopyIsReadInsteadOfTheNetworkAndNotWrittenAgain) {
    // No server answers this address; the copy is named by the hash's signed decimal text.
    const std::string url = "http://cdn.example/loading/a.png";
    EXPECT_EQ(DownloadImgManager::CacheFileName(url), "-1614018607");
    ASSERT_TRUE(platform::files::WriteBytes(DiskCopy(url), FixtureBytes("loading2.png")));
    // Sets the file two days back, so that a rewrite during the request would show up as a newer
    // time.
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(DiskCopy(url), stamp);

    manager().DownloadImg(url, texture, nullptr, false);
    ASSERT_TRUE(StepUntilIdle());
    // Six pixels is the width of loading2.png, the picture planted on disk, so the file was what
    // got decoded.
    EXPECT_EQ(ShownWidth(), 6);
    EXPECT_EQ(std::filesystem::last_write_time(DiskCopy(url)), stamp);
    EXPECT_EQ(manager().bannerFileUrl, platform::FileAddress(engine->PersistentData().RootText() + "/banner/"));
}

TEST_F(DownloadImgManagerTest, ADamagedDiskCopyIsRemovedAndFetchedAgain) {
    const std::string url = content.BannerUrl("loading1.png");
    const std::vector<uint8_t> whole = FixtureBytes("loading1.png");
    // Half a file, as a write cut off half-way leaves it.
    ASSERT_TRUE(platform::files::WriteBytes(DiskCopy(url), std::span(whole).first(whole.size() / 2)));

    manager().DownloadImg(url, texture, loading, false);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(ShownWidth(), 8);
    EXPECT_FALSE(loading->ActiveSelf());
    // The first attempt reads the broken file and never reaches the server; only the retry does,
    // hence one request.
    EXPECT_EQ(content.BannerRequests("loading1.png"), 1);
    // The retry counts as a network download, so its bytes are saved under the same name in place
    // of the broken copy.
    EXPECT_EQ(platform::files::ReadBytes(DiskCopy(url)).value(), whole);

    // The next showing reads the good copy and asks nobody.
    texture->SetMainTexture(nullptr);
    manager().DownloadImg(url, texture, loading, false);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(ShownWidth(), 8);
    EXPECT_EQ(content.BannerRequests("loading1.png"), 1);
}

TEST_F(DownloadImgManagerTest, AMemoryCopyIsAppliedTheNextFrameWithoutFileOrNetwork) {
    const std::string url = content.BannerUrl("loading1.png");
    // Asking for a memory copy fills the banner map, which later requests check before the disk.
    manager().DownloadImg(url, texture, nullptr, true);
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_EQ(manager().GetBannerList().count(url), 1u);

    // Neither the disk copy nor the folder comes back, and the server is not asked again.
    ASSERT_TRUE(platform::files::Delete(Data() / "banner"));
    auto* other = platform::CreateObject("img1")->AddComponent<platform::TextureImage>();
    manager().DownloadImg(url, other, loading, true);
    EXPECT_TRUE(loading->ActiveSelf());
    // Even a picture held in memory is applied after a wait for the next frame, so the texture is
    // still empty here and the loading object is visible.
    EXPECT_EQ(other->MainTexture(), nullptr);
    engine->Step();
    EXPECT_EQ(other->MainTexture(), manager().GetBannerList().at(url));
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_FALSE(manager().IsDownloading(other));
    // The folder is created only on the path that misses the memory copy, so its absence proves
    // that path was skipped.
    EXPECT_FALSE(platform::files::Exists(Data() / "banner"));
    EXPECT_EQ(content.BannerRequests("loading1.png"), 1);
}

// Both orders of completion are tried, since a newer request must win whether it ends before or
// after the older one. In each round the first request is for the 8 pixel picture and the second
// for the 6 pixel one.
TEST_F(DownloadImgManagerTest, TheLaterOfTwoRequestsForOneTextureWins) {
    struct Case {
        const char* name;
        bool firstIsSlow;
    };
    for (const Case c :
         {Case{"the later one finishes first", true}, Case{"the earlier one finishes first", false}}) {
        // Removes the previous round's picture; otherwise the width of 0 expected in the second
        // round could not be seen.
        texture->SetMainTexture(nullptr);
        const std::string slow =
            SlowBanner(c.firstIsSlow ? "loading1.png" : "loading2.png", std::chrono::milliseconds(400));
        const std::string fast = content.BannerUrl(c.firstIsSlow ? "loading2.png" : "loading1.png");
        // Fresh disk copies each round, so both go to the server.
        platform::files::Delete(Data() / "banner");
        manager().DownloadImg(c.firstIsSlow ? slow : fast, texture, nullptr, false);
        // This overwrites the pending address of the same texture. When the first request ends,
        // its address no longer matches and its picture is dropped.
        manager().DownloadImg(c.firstIsSlow ? fast : slow, texture, nullptr, false);

        // Measured from each transfer's end as the engine sees it (the file is on disk before that).
        platform::HttpClient& http = engine->Http();
        // One transfer may still be open at this point: the slow one, which the server holds back
        // for 400 ms.
        ASSERT_TRUE(engine.StepUntil(
            [&] { return platform::files::Exists(DiskCopy(fast)) && http.Outstanding() <= 1; }))
            << c.name;
        // Load waits one more frame between saving the file and setting the picture, so the width
        // is read only after further steps.
        engine->StepFrames(2);
        // The first picture (8 pixels wide) is never shown; the second (6) is, as soon as it is in.
        EXPECT_EQ(ShownWidth(), c.firstIsSlow ? 6 : 0) << c.name;
        ASSERT_TRUE(engine.StepUntil(
            [&] { return platform::files::Exists(DiskCopy(slow)) && http.Outstanding() == 0; }))
            << c.name;
        engine->StepFrames(2);
        // In the first round the slow request now finds no pending address at all and leaves the 6
        // in place. In the second round it is the awaited one and sets it.
        EXPECT_EQ(ShownWidth(), 6) << c.name;
        EXPECT_FALSE(manager().IsDownloading(texture)) << c.name;
    }
}

TEST_F(DownloadImgManagerTest, AFailedRequestOnlyWarns) {
    const std::string url = content.BannerUrl("missing.png");
    // A picture already on the texture, so the test can tell that a failure leaves it alone.
    auto earlier = std::make_shared<platform::PixelTexture>(2, 2);
    texture->SetMainTexture(earlier);
    manager().DownloadImg(url, texture, loading, true);
    ASSERT_TRUE(StepUntilIdle());
    engine->StepFrames(2);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "download failed: " + url));
    EXPECT_EQ(texture->MainTexture(), earlier);
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_FALSE(platform::files::Exists(DiskCopy(url)));
    // A memory copy was requested, but the failure path returns before anything is added to the
    // map.
    EXPECT_TRUE(manager().GetBannerList().empty());

    // A body that is no picture counts the same and is not kept for good.
    ASSERT_TRUE(content.PublishBanner("text.png", std::vector<uint8_t>{'n', 'o', 'p', 'e'}));
    const std::string text = content.BannerUrl("text.png");
    // The server delivers these four bytes successfully, so it is the decoding that fails and
    // leads to the same warning.
    manager().DownloadImg(text, texture, nullptr, true);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "download failed: " + text));
    EXPECT_EQ(texture->MainTexture(), earlier);
    EXPECT_FALSE(platform::files::Exists(DiskCopy(text)));
}

TEST_F(DownloadImgManagerTest, NoAddressOrNoTextureDoesNothing) {
    manager().DownloadImg("", texture, loading, true);
    manager().DownloadImg(content.BannerUrl("loading1.png"), nullptr, loading, true);
    EXPECT_FALSE(manager().IsDownloading(texture));
    // Load returns before it shows the loading object when the address is empty or the texture is
    // missing, so nothing would be left visible.
    EXPECT_FALSE(loading->ActiveSelf());
    engine->StepFrames(3);
    EXPECT_EQ(content.Files().TotalRequests(), 0);
}

TEST_F(DownloadImgManagerTest, OneKeptInstance) {
    DownloadImgManager* made = DownloadImgManager::GetInstance();
    EXPECT_EQ(made->Object().Name(), "DownloadImgManager");
    EXPECT_EQ(made->bannerDirectory, engine->PersistentData().RootText() + "/banner/");
    // An empty scene is enough: loading it replaces the current one, and the manager's object must
    // survive that.
    engine->Scenes().RegisterScene("Other", [](platform::Scene&) {});
    ASSERT_TRUE(engine->Scenes().LoadScene("Other"));
    engine->StepFrames(2);
    // The same pointer means the object was carried over and not made again.
    EXPECT_EQ(DownloadImgManager::GetInstance(), made);
}

}  // namespace
