/*
 * Runs the static asset-bundle manager inside a test engine against a fixture content server and
 * checks what it asks for, counts, loads and reports. The fixture steps frames until an operation
 * or task ends, so nothing here waits on the real clock by itself. A test first sets the source
 * URL and initializes the manifest, then starts a prepare task or a single load, and last compares
 * the manager's tables and counters with the requests the server saw. Failures are made by forcing
 * a status on one pack's path and lifting it again.
 */
#include "game/startup/AssetBundleManager.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "game/services/CoroutineHub.h"
#include "game/testing/PackContent.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextAsset.h"

using Manager = AssetBundles::AssetBundleManager;
using platform::LogLevel;

namespace {

// Member order matters: `run` is built on the path of `device`, so the folder has to be
// constructed first and outlives the run on the way down.
class AssetBundleManagerTest : public ::testing::Test {
protected:
    // `extra` adds packs to the content and `fixtures` says whether the standard ones are there
    // too; a test with its own small manifest passes false.
    explicit AssetBundleManagerTest(std::vector<platform::AssetPackContents> extra = {}, bool fixtures = true)
        : content(std::move(extra), fixtures), run(device.Path()) {
        EXPECT_EQ(content.error, "");
        run->Scenes().LoadScene("5_MyRoom");
        run->Step();
    }

    // The URL must be set before Initialize. A failing ASSERT leaves only this helper, not the
    // test that called it, so the caller's next checks then fail as well.
    void InitializeManifest() {
        Manager::SetSourceAssetBundleURL(content.CdnUrl());
        auto op = Manager::Initialize();
        ASSERT_TRUE(run.StepUntil([&] { return op->IsDone(); }));
        ASSERT_EQ(op->Error(), "");
        ASSERT_TRUE(Manager::isInitDone());
    }
    // Runs a task on the persistent host to its end; `each` is called before every frame.
    bool RunToEnd(
        platform::Task task, const std::function<void()>& each = [] {}) {
        // `each` runs inside the polling condition, ahead of the IsRunning check, so a watcher
        // also sees the state in which the task has just ended. The result is false when StepUntil
        // stops before the task does.
        platform::TaskHandle handle = CoroutineHub::GetInstance()->RunTask(std::move(task));
        return run.StepUntil([&] {
            each();
            return !handle.IsRunning();
        });
    }
    bool Loaded(const std::string& pack) { return Manager::Loader().IsLoaded(pack); }

    platform::testing::TempFolder device{"device"};
    PackContent content;
    PackContent::Run run;
};

TEST_F(AssetBundleManagerTest, EveryRequestGoesToThePlatformFolderWithAFreshRandomQuery) {
    Manager::SetSourceAssetBundleURL(content.CdnUrl());
    // The platform folder is already part of the base URL once the source is set, before the
    // manifest is asked for.
    EXPECT_EQ(Manager::BaseDownloadingURL(), content.CdnUrl() + "android/");
    InitializeManifest();
    ASSERT_TRUE(RunToEnd(Manager::PrepareAllAssetBundle()));

    const std::regex query("R=([0-9]+)");
    std::vector<std::string> all = content.PackNames();
    // The manifest is fetched under the folder's own name. It is requested like a pack but never
    // shows as loaded, hence the exception in the loop.
    all.push_back("android");
    for (const auto& pack : all) {
        EXPECT_TRUE(pack == "android" || Loaded(pack)) << pack;
        auto queries = content.Queries(pack);
        ASSERT_EQ(queries.size(), 1u) << pack;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(queries[0], m, query)) << queries[0];
        EXPECT_LE(std::stoi(m[1]), 99998);
    }
    // One download per pack: the counter stays one short until the task has ended.
    const int packs = static_cast<int>(content.PackNames().size());
    EXPECT_EQ(Manager::DownloadingMax(), packs);
    EXPECT_EQ(Manager::DownloadingCurrent(), packs - 1);
    EXPECT_EQ(Manager::DownloadingCurrentProg(), 1.0f);
    EXPECT_TRUE(Manager::FailedAssetBundles().empty());
    EXPECT_TRUE(run.Log().Contains(LogLevel::Info, "Downloading avatar is done"));
}

// Seven is the size of the task's list, whatever the manifest holds. Five downloads end here, so
// the counter reads 5, still under its ceiling of 7 - 1 = 6.
TEST_F(AssetBundleManagerTest, TheFirstPacksAreTheSevenThatTheManifestHas) {
    InitializeManifest();
    ASSERT_TRUE(RunToEnd(Manager::PrepareFirstAssetBundle()));
    EXPECT_EQ(Manager::DownloadingMax(), 7) << "voice and weapon are not in the manifest";
    for (const char* pack : {"animation", "avatar", "language", "texture3d_face", "texture3d_hair"})
        EXPECT_TRUE(Loaded(pack)) << pack;
    EXPECT_EQ(content.Requests("icon"), 0);
    EXPECT_EQ(content.Requests("sfx"), 0);
    EXPECT_EQ(content.Requests("voice"), 0);
    EXPECT_EQ(Manager::DownloadingCurrent(), 5);
}

// A lookup gives null for an empty name, a pack that is not loaded, a missing asset and an asset
// of another type; none of these starts a download.
TEST_F(AssetBundleManagerTest, AssetsComeFromLoadedPacksOnly) {
    EXPECT_EQ(Manager::GetAsset<platform::TextAsset>("language", ""), nullptr);
    EXPECT_EQ(Manager::GetAsset<platform::TextAsset>("language", "LanguageTC"), nullptr) << "not loaded";
    InitializeManifest();
    auto op = Manager::LoadAssetAsync<platform::SceneObject>("avatar", "PF_AVATAR_999_Arena");
    EXPECT_TRUE(run.Log().Contains(LogLevel::Info,
                                   "[AssetBundleManager] Loading PF_AVATAR_999_Arena from avatar bundle"));
    std::string error;
    // Checked before a frame has run, so the request has been accepted and logged but the pack
    // cannot have arrived.
    EXPECT_EQ(Manager::GetLoadedAssetBundle("avatar", error), nullptr) << "still on its way";
    ASSERT_TRUE(run.StepUntil([&] { return op->IsDone(); }));
    EXPECT_NE(op->GetAsset<platform::SceneObject>(), nullptr);
    EXPECT_NE(Manager::GetLoadedAssetBundle("avatar", error), nullptr);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Loaded("texture3d_face")) << "a dependency comes along";

    // This call only starts the load, so the test polls the table before it reads the asset.
    Manager::LoadAssetBundle("language");
    ASSERT_TRUE(run.StepUntil([&] { return Loaded("language"); }));
    auto text = Manager::GetAsset<platform::TextAsset>("language", "LanguageTC");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "Title=遊戲標題\nHello=你好\n");
    EXPECT_EQ(Manager::GetAsset<platform::SceneObject>("language", "LanguageTC"), nullptr) << "another kind";
    EXPECT_EQ(Manager::GetAsset<platform::TextAsset>("language", "Missing"), nullptr);
}

// The second Initialize must end like the first but without another manifest request: the server
// has still seen one for "android", and a pack loaded in between stays in the table.
TEST_F(AssetBundleManagerTest, InitializingAgainKeepsTheTablesAndTheOneManagerObject) {
    InitializeManifest();
    Manager::LoadAssetBundle("sfx");
    ASSERT_TRUE(run.StepUntil([&] { return Loaded("sfx"); }));
    auto again = Manager::Initialize();
    ASSERT_TRUE(run.StepUntil([&] { return again->IsDone(); }));
    EXPECT_TRUE(Loaded("sfx"));
    EXPECT_EQ(content.Requests("android"), 1);
    run->Scenes().LoadScene("0_Title");
    run->Step();
    int managers = 0;
    run->Scenes().ForEachObject(
        [&](platform::SceneObject& o) { managers += o.Name() == "AssetBundleManager"; });
    EXPECT_EQ(managers, 1) << "kept across the scene change";
}

// A watcher notes the frame and time of each start and each failure of the pack, and the waits
// between them are compared with the manager's own constants.
TEST_F(AssetBundleManagerTest, AFailingPackIsReloadedPacedAndBoundedThenReported) {
    content.server.ForceStatus(content.PackPath("language"), 503);
    InitializeManifest();
    const auto& time = run->GetTime();
    struct Moment {
        long frame;
        double at;
    };
    std::vector<Moment> starts, failures;
    bool wasDownloading = false, hadError = false;
    int highest = 0;
    auto watch = [&] {
        // Both flags are compared with their value at the previous poll, so a state lasting many
        // frames is noted once. An error left in the table during a re-load would hide the next
        // failure and make the counts below differ.
        bool downloading = Manager::Loader().IsDownloading("language");
        bool error = Manager::Loader().DownloadErrors().count("language") > 0;
        if (downloading && !wasDownloading)
            starts.push_back({time.FrameCount(), time.RealtimeSinceStartup()});
        if (error && !hadError) failures.push_back({time.FrameCount(), time.RealtimeSinceStartup()});
        wasDownloading = downloading;
        hadError = error;
        highest = std::max(highest, Manager::DownloadingCurrent());
    };
    ASSERT_TRUE(RunToEnd(Manager::PrepareFirstAssetBundle(), watch));

    const int tries = 1 + Manager::kMaxReloads;
    EXPECT_EQ(content.Requests("language"), tries);
    ASSERT_EQ(starts.size(), static_cast<size_t>(tries));
    ASSERT_EQ(failures.size(), static_cast<size_t>(tries));
    double delay = Manager::kFirstReloadDelaySeconds;
    // Each wait runs from failure i - 1 to start i and grows by the factor: the first is at least
    // the first delay, the second that delay times the growth. The small tolerance absorbs
    // floating-point rounding.
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GT(starts[i].frame, failures[i - 1].frame);
        EXPECT_GE(starts[i].at - failures[i - 1].at, delay - 1e-9) << "re-load " << i;
        delay *= Manager::kReloadDelayGrowth;
    }
    // Every re-load shows the recorded text; the query changes from request to request.
    int warnings = 0;
    for (const auto& line : run.Log().Lines())
        warnings += line.level == LogLevel::Warning &&
                    line.text.starts_with("Failed downloading bundle language from " + content.CdnUrl() +
                                          "android/language?R=");
    EXPECT_EQ(warnings, Manager::kMaxReloads);
    auto queries = content.Queries("language");
    // The numbers are random and may repeat, so the test asks for more than one distinct query,
    // not for five.
    EXPECT_GT(std::set<std::string>(queries.begin(), queries.end()).size(), 1u);

    EXPECT_EQ(Manager::FailedAssetBundles(), std::vector<std::string>{"language"});
    EXPECT_TRUE(
        run.Log().Contains(LogLevel::Error, "Asset bundles still failing after 4 re-loads: language"));
    std::string error;
    EXPECT_EQ(Manager::GetLoadedAssetBundle("language", error), nullptr);
    EXPECT_TRUE(error.starts_with("Failed downloading bundle language from ")) << error;
    // Nine downloads are five tries of the failing pack plus the other four packs. Counted plainly
    // they would pass the seven of the task, so the counter is held at 6.
    EXPECT_LE(highest, 6);
    EXPECT_EQ(Manager::DownloadingCurrent(), 6) << "nine downloads finished";
    EXPECT_TRUE(Loaded("avatar")) << "the others loaded meanwhile";

    // The scene's retry: the same task again, with the server back.
    content.server.ForceStatus(content.PackPath("language"), 0);
    ASSERT_TRUE(RunToEnd(Manager::PrepareFirstAssetBundle()));
    EXPECT_TRUE(Manager::FailedAssetBundles().empty());
    EXPECT_TRUE(Loaded("language"));
    EXPECT_EQ(content.Requests("avatar"), 1) << "loaded packs are not fetched again";
}

TEST_F(AssetBundleManagerTest, APackThatFailsOnceLoadsOnItsFirstReload) {
    content.server.ForceStatus(content.PackPath("sfx"), 500);
    InitializeManifest();
    // The server recovers as soon as the first error shows. The re-load waits for its delay, so it
    // meets the recovered server: two requests, one failed and one good.
    auto recover = [&] {
        if (Manager::Loader().DownloadErrors().count("sfx"))
            content.server.ForceStatus(content.PackPath("sfx"), 0);
    };
    ASSERT_TRUE(RunToEnd(Manager::PrepareAllAssetBundle(), recover));
    EXPECT_TRUE(Loaded("sfx"));
    EXPECT_EQ(content.Requests("sfx"), 2);
    EXPECT_TRUE(Manager::FailedAssetBundles().empty());
    EXPECT_FALSE(run.Log().AnyContains("still failing"));
}

// A manifest with two packs, neither of them in the first list.
class ManifestWithoutFirstPacks : public AssetBundleManagerTest {
protected:
    ManifestWithoutFirstPacks()
        : AssetBundleManagerTest(
              {{"ui", {}, {{"Panel", platform::AssetKind::Text, platform::testing::Bytes("p")}}},
               {"fx", {}, {{"Spark", platform::AssetKind::Text, platform::testing::Bytes("s")}}}},
              false) {}
};

// The task must end although nothing it counts can be loaded. If it waited for seven packs it
// would never finish.
TEST_F(ManifestWithoutFirstPacks, StillCountsSevenAndEndsAfterOnePass) {
    InitializeManifest();
    ASSERT_TRUE(RunToEnd(Manager::PrepareFirstAssetBundle()));
    EXPECT_EQ(Manager::DownloadingMax(), 7);
    EXPECT_EQ(Manager::DownloadingCurrent(), 0);
    EXPECT_EQ(content.PackRequests(), 0);
}

// A new engine has to start without a source URL even when earlier tests in the same process set
// one.
TEST(AssetBundleManager, WithoutAManifestThePrepareTasksEndAtOnce) {
    platform::testing::TestEngine engine;
    EXPECT_FALSE(Manager::HasSourceAssetBundleURL());
    for (bool first : {true, false}) {
        platform::Task task = first ? Manager::PrepareFirstAssetBundle() : Manager::PrepareAllAssetBundle();
        // No frame is stepped after Start, so the task must reach its end without suspending once.
        platform::TaskHandle handle = engine->Tasks().Start(std::move(task));
        EXPECT_FALSE(handle.IsRunning());
    }
    EXPECT_EQ(Manager::DownloadingMax(), 0);
}

}  // namespace
