/*
 * Shows story pictures from a loopback HTTP server and checks where each one came from: the
 * network, a file under the device folder or the map in memory. Each DeviceRun on the fixture's
 * device folder stands for one start of the client, so files outlive a run while the memory map
 * does not. A test opens a bare window, shows a path in its frame, then compares the texture, the
 * request count, the log and the cache file. The closing test pins how cache files are named.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "game/lobby/story/EventMode.h"
#include "platform/core/Files.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/PackFixtures.h"
#include "platform/testing/TestEngine.h"

using platform::LocalHttpResponse;
using platform::LogLevel;
using platform::testing::DeviceRun;

namespace {

// Story pictures from a loopback web peer, loaded by bare story windows of client runs on one device folder.
class StoryPictureTest : public ::testing::Test {
protected:
    StoryPictureTest() {
        server.Handle("/cg/*", [this](const platform::LocalHttpRequest& request) {
            if (request.path == "/cg/missing.png") return LocalHttpResponse::NotFound();
            if (request.path == "/cg/text.png") return LocalHttpResponse::Text("not a picture");
            // The body is a good picture, so only status 500 can make this load fail; text.png
            // fails through its body instead.
            if (request.path == "/cg/error.png") return LocalHttpResponse::Bytes(picture, 500, "image/png");
            return LocalHttpResponse::Bytes(picture, 200, "image/png");
        });
    }

    EventMode* Window(DeviceRun& run) {
        platform::SceneObject* o = run->Scenes().CreateObject("Story");
        auto* window = o->AddComponent<EventMode>();
        auto* frame = run->Scenes().CreateObject("CGFrame", o)->AddComponent<platform::TextureImage>();
        window->CGFrame = frame->HandleOf<platform::TextureImage>();
        run->Step();
        return window;
    }
    // Loads into the window's picture frame and steps until the load task is over.
    platform::TexturePtr Show(DeviceRun& run, EventMode* window, const std::string& path) {
        // With the frame emptied first, a texture seen later must come from this load and not from
        // an earlier one.
        window->CGFrame->SetMainTexture(nullptr);
        // Only lines logged from here on end the wait. Without this, a second failing attempt
        // would stop at the first attempt's message.
        const size_t before = run.Log().Lines().size();
        window->LoadCG(window->CGFrame.Get(), server.Url(path));
        EXPECT_TRUE(run.StepUntil([&] {
            for (size_t i = before; i < run.Log().Lines().size(); ++i)
                if (run.Log().Lines()[i].text.find("failed") != std::string::npos) return true;
            return window->CGFrame->MainTexture() != nullptr;
        }));
        // The texture or the log line may show before the task has ended, and callers look at the
        // cache file and the memory map next.
        run->StepFrames(2);
        return window->CGFrame->MainTexture();
    }
    // The name is made from the full server address of the picture, not from the path alone.
    std::filesystem::path CacheFile(const std::string& path) {
        return device.Path() / "cg" / EventMode::CacheFileName(server.Url(path));
    }

    std::vector<uint8_t> picture = platform::testing::FacePng();
    // A space, '#' and '%' in the data folder's path must not keep the cache files from reading back.
    platform::testing::TempFolder device{"my device #1 %41"};
    // Declared last and so destroyed first: its handler reads `picture` through `this`.
    platform::LocalHttpServer server;
};

TEST_F(StoryPictureTest, EachAddressIsFetchedOncePerRunAndNotAtAllLater) {
    const std::string url = server.Url("/cg/a.png");
    {
        // The enclosing block ends this run before `later` starts, which leaves only the file to
        // serve the picture again.
        DeviceRun run(device.Path());
        EventMode* window = Window(run);
        ASSERT_NE(Show(run, window, "/cg/a.png"), nullptr);
        EXPECT_TRUE(run.Log().Contains(LogLevel::Info, "[PreloadCG]" + url));
        EXPECT_EQ(platform::files::ReadBytes(CacheFile("/cg/a.png")).value(), picture);
        // The second showing takes the memory copy: no request and no log line.
        run.Log().Clear();
        ASSERT_NE(Show(run, window, "/cg/a.png"), nullptr);
        EXPECT_TRUE(run.Log().Lines().empty()) << run.Log().Dump();
        EXPECT_EQ(server.RequestCount("/cg/a.png"), 1);

        // A preload that has finished makes the later showing instant.
        window->LoadCG(nullptr, server.Url("/cg/b.png"));
        // A null frame leaves no texture to wait for, so the entry in the memory map is the sign
        // that the preload is over.
        ASSERT_TRUE(run.StepUntil([&] { return EventMode::cachedBanners().count(server.Url("/cg/b.png")) == 1; }));
        window->LoadCG(window->CGFrame.Get(), server.Url("/cg/b.png"));
        EXPECT_NE(window->CGFrame->MainTexture(), nullptr);
    }
    // A later run reads the cache file and writes nothing.
    const auto written = std::filesystem::last_write_time(CacheFile("/cg/a.png"));
    DeviceRun later(device.Path());
    EventMode* window = Window(later);
    ASSERT_NE(Show(later, window, "/cg/a.png"), nullptr);
    EXPECT_TRUE(later.Log().Contains(LogLevel::Info, "[PreloadCG][Cached] " + url));
    // A download logs the address right after "[PreloadCG]". The line for a file read has
    // "[Cached] " in between, so it cannot match here.
    EXPECT_FALSE(later.Log().Contains(LogLevel::Info, "[PreloadCG]" + url));
    EXPECT_EQ(server.RequestCount("/cg/a.png"), 1);
    EXPECT_EQ(std::filesystem::last_write_time(CacheFile("/cg/a.png")), written);
}

TEST_F(StoryPictureTest, FailedDownloadsAreNeverCached) {
    DeviceRun run(device.Path());
    EventMode* window = Window(run);
    for (const char* path : {"/cg/missing.png", "/cg/text.png", "/cg/error.png"}) {
        SCOPED_TRACE(path);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(Show(run, window, path), nullptr);
            EXPECT_FALSE(std::filesystem::exists(CacheFile(path)));
        }
        // One request per attempt: a failure is remembered neither on disk nor in memory.
        EXPECT_EQ(server.RequestCount(path), 2) << "the next showing tries again";
        EXPECT_EQ(run.Log().Count("Download CG failed! url:" + server.Url(path)), 2);
        EXPECT_EQ(EventMode::cachedBanners().count(server.Url(path)), 0u);
    }
}

TEST_F(StoryPictureTest, ACacheFileThatIsNoPictureIsRemovedAndFetchedAgain) {
    ASSERT_TRUE(platform::files::WriteBytes(CacheFile("/cg/c.png"), platform::testing::Bytes("garbage")).ok());
    DeviceRun run(device.Path());
    EventMode* window = Window(run);
    // Recovery takes two showings. The first reads the planted file, fails to decode it and
    // deletes it without a request; the second finds no file and downloads.
    EXPECT_EQ(Show(run, window, "/cg/c.png"), nullptr);
    EXPECT_TRUE(run.Log().Contains(LogLevel::Info, "[PreloadCG][Cached] " + server.Url("/cg/c.png")));
    EXPECT_FALSE(std::filesystem::exists(CacheFile("/cg/c.png")));
    EXPECT_EQ(server.RequestCount("/cg/c.png"), 0);
    EXPECT_NE(Show(run, window, "/cg/c.png"), nullptr);
    EXPECT_EQ(server.RequestCount("/cg/c.png"), 1);
    EXPECT_TRUE(std::filesystem::exists(CacheFile("/cg/c.png")));
}

TEST(StoryPictureName, IsTheAddressHashInSignedDecimal) {
    // 96354 is 97*31*31 + 98*31 + 99, from the character codes of "abc". The longer address below
    // gives a negative number, so a file name may begin with a minus sign.
    EXPECT_EQ(EventMode::CacheFileName("abc"), "96354");
    EXPECT_EQ(EventMode::CacheFileName("http://cdn.example/cg/0.png"), "-959557192");
}

}  // namespace
