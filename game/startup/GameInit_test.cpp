/*
 * Runs the boot scene against a local content server and checks when the title opens and what was
 * requested on the way. Each test makes a run on the fixture's device folder, gives it a content
 * address or none, and steps frames until the title scene is active. The server's request counts
 * then tell a download from a load off the device.
 */
#include "game/startup/GameInit.h"

#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/PackContent.h"

using Manager = AssetBundles::AssetBundleManager;
using platform::LogLevel;

namespace {

// The device folder belongs to the test and not to the run, so two runs in one test see the same
// stored packs.
class GameInitTest : public ::testing::Test {
protected:
    GameInitTest() { EXPECT_EQ(content.error, ""); }

    // Opens the boot scene and steps until the title scene is active; true when all packs were loaded by
    // then.
    static bool BootToTitle(PackContent::Run& run, const std::vector<std::string>& packs) {
        run->Scenes().LoadScene("0_Startup");
        bool allLoaded = false;
        bool reached = run.StepUntil([&] {
            if (run->Scenes().ActiveSceneName() != "0_Title") return false;
            // Judged in the very step that first finds the title active, so a pack that finishes
            // later cannot make the result true.
            allLoaded = true;
            for (const auto& p : packs)
                allLoaded = allLoaded && Manager::Loader().IsLoaded(p);
            return true;
        });
        EXPECT_TRUE(reached) << run.Log().Dump();
        return reached && allLoaded;
    }

    platform::testing::TempFolder device{"device"};
    PackContent content;
};

TEST_F(GameInitTest, WithoutAContentAddressTheTitleOpensAtOnce) {
    PackContent::Run run(device.Path());
    run->Scenes().LoadScene("0_Startup");
    run->StepFrames(2);
    EXPECT_EQ(run->Scenes().ActiveSceneName(), "0_Title");
    EXPECT_TRUE(run.Log().Contains(LogLevel::Info,
                                   "No content address yet: the asset packs are fetched after log-in"));
    EXPECT_FALSE(Manager::isInitDone());
    // The title alone would not prove the early exit; no request at all shows that neither the
    // manifest nor a pack was tried.
    EXPECT_EQ(content.server.TotalRequests(), 0);
}

TEST_F(GameInitTest, PacksLoadBeforeTheTitleAndASecondRunFetchesNone) {
    {
        // The inner scope ends the first run before the second one starts on the same folder, as a
        // restart of the game would.
        PackContent::Run run(device.Path());
        Manager::SetSourceAssetBundleURL(content.CdnUrl());
        EXPECT_TRUE(BootToTitle(run, content.PackNames()));
        EXPECT_EQ(Manager::DownloadingMax(), static_cast<int>(content.PackNames().size()));
    }
    for (const auto& pack : content.PackNames())
        EXPECT_EQ(content.Requests(pack), 1) << pack;
    {
        PackContent::Run run(device.Path());
        Manager::SetSourceAssetBundleURL(content.CdnUrl());
        EXPECT_TRUE(BootToTitle(run, content.PackNames()));
    }
    EXPECT_EQ(content.Requests("android"), 2) << "the manifest is fetched afresh";
    // The counts run on across both runs: still 1 for a pack means the second run added no
    // request, while the manifest went from 1 to 2.
    for (const auto& pack : content.PackNames())
        EXPECT_EQ(content.Requests(pack), 1) << pack << " came from the device";
}

TEST_F(GameInitTest, TheClientInformationOfThisRunGivesTheAddress) {
    PackContent::Run run(device.Path());
    // The address is put only into the client information and not given to the manager, so the
    // packs can load only if GameInit carries it over.
    ClientData::instance().clientInfo.emplace().cdnurl = content.CdnUrl();
    EXPECT_TRUE(BootToTitle(run, content.PackNames()));
    EXPECT_EQ(Manager::BaseDownloadingURL(), content.CdnUrl() + "android/");
}

TEST_F(GameInitTest, AManifestLoadedEarlierIsNotAskedForAgain) {
    PackContent::Run run(device.Path());
    Manager::SetSourceAssetBundleURL(content.CdnUrl());
    // Loads the manifest before the boot scene exists. InitResource calls Initialize once more,
    // and the count of 1 below shows that this sends no second request.
    auto manifest = Manager::Initialize();
    ASSERT_TRUE(run.StepUntil([&] { return manifest->IsDone(); }));
    EXPECT_TRUE(BootToTitle(run, content.PackNames()));
    EXPECT_EQ(content.Requests("android"), 1);
}

TEST_F(GameInitTest, AManifestThatNeverArrivesIsAskedForAFewTimesThenTheTitleOpens) {
    content.server.ForceStatus(content.PackPath("android"), 503);
    PackContent::Run run(device.Path());
    Manager::SetSourceAssetBundleURL(content.CdnUrl());
    std::vector<double> asked;
    bool wasAsking = false;
    run->Scenes().LoadScene("0_Startup");
    ASSERT_TRUE(run.StepUntil([&] {
        bool asking = Manager::Loader().IsDownloading("android");
        // Only the change from idle to downloading is recorded, so an attempt that spans several
        // frames gives one time.
        if (asking && !wasAsking) asked.push_back(run->GetTime().RealtimeSinceStartup());
        wasAsking = asking;
        return run->Scenes().ActiveSceneName() == "0_Title";
    }));
    EXPECT_EQ(content.Requests("android"), GameInit::kMaxManifestAttempts);
    ASSERT_EQ(asked.size(), static_cast<size_t>(GameInit::kMaxManifestAttempts));
    // The gaps run from start to start and so include the failed request itself; the waits of 1
    // and 2 seconds are therefore lower bounds.
    EXPECT_GE(asked[1] - asked[0], GameInit::kFirstRetrySeconds);
    EXPECT_GE(asked[2] - asked[1], 2 * GameInit::kFirstRetrySeconds);
    EXPECT_TRUE(
        run.Log().AnyContains("The asset pack manifest could not be loaded: Failed downloading bundle "
                              "android from "));
    // Giving up on the manifest must skip the packs altogether.
    EXPECT_EQ(content.PackRequests(), 0);
}

}  // namespace
