#include "game/startup/DownloadMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/LoadingBannerData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/WeaponData.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/avatar/AvatarMode.h"
#include "game/server/BuildSettings.h"
#include "game/services/BuiltInResources.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/AssetBundleManager.h"
#include "game/startup/DownloadPage.h"
#include "game/testing/PackContent.h"
#include "game/testing/ServerTestBed.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/TextureImage.h"
#include "tools/content_server/ContentServer.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using Manager = AssetBundles::AssetBundleManager;

TEST(DownloadPageTest, ThePercentNeverPassesAHundred) {
    struct Case {
        int max;
        int cur;
        float prog;
    };
    std::vector<Case> cases;
    for (int max : {1, 3, 7, 13})
        for (int cur = 0; cur < max; ++cur)
            for (float prog : {0.0f, 0.3333333f, 0.5f, 0.9999f, 1.0f})
                cases.push_back({max, cur, prog});
    for (const Case& c : cases) {
        const float rate = static_cast<float>(c.cur) / static_cast<float>(c.max);
        const DownloadPage::View view = DownloadPage::Compute(c.max, c.cur, c.prog, rate);
        const int percent = std::stoi(view.percent);
        EXPECT_LE(percent, 100) << c.max << " " << c.cur << " " << c.prog;
        EXPECT_GE(percent, static_cast<int>(rate * 100)) << c.max << " " << c.cur << " " << c.prog;
        EXPECT_LE(view.bar, 1.0f) << c.max << " " << c.cur << " " << c.prog;
        EXPECT_EQ(view.count, std::to_string(c.cur) + "/" + std::to_string(c.max));
    }

    // Four of seven packs to go, the current one half in: its share of the 57.14 % left is 7.14 %.
    const DownloadPage::View half = DownloadPage::Compute(7, 3, 0.5f, 3.0f / 7.0f);
    EXPECT_EQ(half.percent, "49%");
    EXPECT_FLOAT_EQ(half.bar, 0.07f + 3.0f / 7.0f);
    EXPECT_FLOAT_EQ(half.packBar, 0.5f);
    // Nothing left to share out.
    EXPECT_EQ(DownloadPage::Compute(0, 0, 0.7f, 0).percent, "0%");
    EXPECT_EQ(DownloadPage::Compute(2, 2, 0.7f, 1).percent, "100%");
}

// The download scene with the fixture packs on a content server, a stand-in game server for the
// character, the captions on the device and banner pictures on a second content server.
class DownloadSceneTest : public ::testing::Test {
protected:
    DownloadSceneTest() {
        platform::Engine& engine = *bed.engine;
        RegisterBuiltInResources(engine);
        AvatarController::RegisterTemplateType(engine.Single<platform::TemplateComponents>());
        InstallCaptions("載入中");
        engine.Scenes().RegisterScene(DownloadMode::kSceneName, DownloadMode::BuildScene);
        engine.Scenes().RegisterScene("5_MyRoom", [](platform::Scene&) {});
        APIData::ClientInfo info;
        info.cdnurl = packs.CdnUrl();
        ClientData::instance().clientInfo = info;
        EXPECT_TRUE(banners.PublishBanners(std::filesystem::path(CLIENT_SOURCE_DIR) /
                                           "tests/fixtures/content/banner"));
        // A fresh server time, so that the banner windows ask nobody.
        ClientData::instance()._serverTime = platform::DateTime::FromParts(2026, 5, 1, 12);
        ClientData::instance().lastSyncTimeSinceStartup = static_cast<float>(Now());
    }

    void InstallCaptions(const std::string& loading) {
        std::string json =
            platform::files::ReadText(ServerTestBed::FixtureTables() / "LanguageTC.json").value();
        const std::string key = "\"Loading\": \"";
        const size_t at = json.find(key) + key.size();
        json.replace(at, json.find('"', at) - at, loading);
        ASSERT_TRUE(MasterDataBuilder::WriteEncipheredTables({{"LanguageTC.json", json}},
                                                             LocalDatabase::Dir(), BuildSettings::Current()));
    }

    void Open(bool withoutCharacter) {
        DownloadMode::isOpenAvatar() = withoutCharacter;
        ASSERT_TRUE(bed.engine->Scenes().LoadScene(DownloadMode::kSceneName));
        ASSERT_TRUE(bed.StepUntil([&] { return Mode() != nullptr; }));
    }
    DownloadMode* Mode() { return bed.engine->Scenes().FindAnyOfType<DownloadMode>(); }
    AvatarMode& Avatar() { return *Mode()->avatarMode; }
    MsgBoxPanel& Box() { return *Mode()->msgBoxPanel; }
    bool BoxShows(const std::string& text) {
        return Mode() && Box().Object().ActiveInHierarchy() && Box().Message->Text() == text;
    }
    std::string Scene() { return bed.engine->Scenes().ActiveSceneName(); }
    double Now() { return bed.engine->GetTime().RealtimeSinceStartup(); }
    int PackRequestsBut(const std::vector<std::string>& names) {
        int n = 0;
        for (const std::string& pack : packs.PackNames())
            if (pack != "android" && std::find(names.begin(), names.end(), pack) == names.end())
                n += packs.Requests(pack);
        return n;
    }

    ServerTestBed bed;
    PackContent packs;
    platform::testing::TempFolder bannerRoot{"banners"};
    ContentServer banners{bannerRoot.Path()};
};

TEST_F(DownloadSceneTest, APlayerWithACharacterGoesToTheRoomOnceEveryPackIsIn) {
    ASSERT_TRUE(packs.error.empty()) << packs.error;
    Open(false);
    // The captions on the device changed since they were first read: the scene reads them again.
    InstallCaptions("進入房間");
    int highest = 0;
    ASSERT_TRUE(bed.StepUntil([&] {
        if (Mode() && Mode()->DLPage) highest = std::max(highest, std::stoi(Mode()->DLPage->PLabel->Text()));
        return BoxShows("進入房間");
    }));
    const double shown = bed.engine->GetTime().GameTime();
    for (const std::string& pack : packs.PackNames()) {
        if (pack == "android") continue;
        EXPECT_EQ(packs.Requests(pack), 1) << pack;
    }
    EXPECT_LE(highest, 100);
    EXPECT_TRUE(LobbyMode::isFirstTime());
    EXPECT_FALSE(Avatar().root->ActiveSelf());
    EXPECT_EQ(Box().Title->Text(), "提示");
    const DownloadPage& page = *Mode()->DLPage;
    EXPECT_EQ(page.PLabel2->Text(), std::to_string(Manager::DownloadingCurrent()) + "/" +
                                        std::to_string(Manager::DownloadingMax()));
    EXPECT_FLOAT_EQ(page.ProgressRate, static_cast<float>(Manager::DownloadingCurrent()) /
                                           static_cast<float>(Manager::DownloadingMax()));

    ASSERT_TRUE(bed.StepUntil([&] { return Scene() == "5_MyRoom"; }));
    EXPECT_GE(bed.engine->GetTime().GameTime() - shown, 0.5 - 1e-9);
}

TEST_F(DownloadSceneTest, ANewPlayerMakesACharacterWhileTheRestDownloads) {
    // The test starts past the log-in: the server takes the account its calls name.
    const auto [uid, seqID] = bed.World([](AccountWorld& world) {
        world.acceptNamedAccount = true;
        auto& account = world.NewAccount("device-n");
        return std::pair(account.uid, account.seqID);
    });
    ClientData::instance().LocalDataCache = LocalDataCacheObject{seqID, "device-n", ""};
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(
        platform::files::ReadText(ServerTestBed::FixtureTables() / "Weapon.json").value()));
    Open(true);

    // The window opens after the first packs, before any other pack was asked for.
    int othersWhenShown = -1;
    ASSERT_TRUE(bed.StepUntil([&] {
        if (Avatar().root->ActiveSelf() && othersWhenShown < 0)
            othersWhenShown = PackRequestsBut(Manager::FirstAssetBundles());
        return othersWhenShown >= 0 && Manager::FailedAssetBundles().empty() && packs.Requests("icon") == 1 &&
               packs.Requests("sfx") == 1 && Manager::Loader().DownloadsInFlight().empty();
    }));
    EXPECT_EQ(othersWhenShown, 0);
    // Every pack is in, but the room waits for the character.
    bed.engine->StepSeconds(3);
    EXPECT_EQ(Scene(), DownloadMode::kSceneName);
    EXPECT_FALSE(BoxShows("載入中"));

    // An empty name is refused before anything is sent.
    Avatar().CreateAvatar();
    EXPECT_EQ(Box().Message->Text(), "請輸入角色名稱");
    Avatar().nameInput->SetValue("新玩家");
    Avatar().CreateAvatar();
    ASSERT_TRUE(bed.StepUntil([&] { return Box().Message->Text() == "角色建立完成"; }));
    ASSERT_TRUE(ClientData::instance().avatardata);
    EXPECT_EQ(bed.World([&uid = uid](AccountWorld& world) { return world.Find(uid)->name; }), "新玩家");
    // The weapon of the first weapon button, which the screen picks when it opens.
    EXPECT_EQ(bed.World([&uid = uid](AccountWorld& world) { return world.Find(uid)->weaponID; }), 1000006);
    EXPECT_FALSE(Avatar().isDone);
    Box().CancelCallback();
    EXPECT_TRUE(Avatar().isDone);
    EXPECT_FALSE(Avatar().root->ActiveSelf());
    // Within the second's check the room opens.
    ASSERT_TRUE(bed.StepUntil([&] { return BoxShows("載入中"); }));
    ASSERT_TRUE(bed.StepUntil([&] { return Scene() == "5_MyRoom"; }));
}

class PackFailureTest : public DownloadSceneTest {
protected:
    // The path fails until the box offers a retry; the room opens only after it.
    void FailThenRetry(const std::string& path) {
        ASSERT_TRUE(packs.error.empty()) << packs.error;
        const std::string failed = "資源下載失敗\n請在網路環境良好的地方再試一次";
        packs.server.ForceStatus(path, 404);
        Open(false);
        std::string below;
        ASSERT_TRUE(bed.StepUntil([&] {
            if (Mode() && Mode()->DLPage && Mode()->DLPage->PLabel2->Text().starts_with("-"))
                below = Mode()->DLPage->PLabel2->Text();
            return BoxShows(failed);
        }));
        EXPECT_EQ(below, "") << "a count below 0 was shown";
        EXPECT_EQ(Box().Title->Text(), "資源下載");
        bed.engine->StepSeconds(3);
        EXPECT_EQ(Scene(), DownloadMode::kSceneName);

        // The button runs the preparation again; once everything is in, the room opens.
        packs.server.ForceStatus(path, 0);
        Box().CancelCallback();
        ASSERT_TRUE(bed.StepUntil([&] { return Scene() == "5_MyRoom"; }));
        EXPECT_TRUE(Manager::FailedAssetBundles().empty());
    }
};

TEST_F(PackFailureTest, AManifestThatNeverArrivesIsOfferedAgain) {
    FailThenRetry(packs.PackPath("android"));
}

TEST_F(PackFailureTest, APackThatKeepsFailingIsOfferedAgain) {
    FailThenRetry(packs.PackPath("icon"));
}

TEST_F(PackFailureTest, APackTheDeviceCannotStoreIsNotBlamedOnTheNetwork) {
    ASSERT_TRUE(packs.error.empty()) << packs.error;
    const PackBuilder::BuiltPack* icon = packs.built.Find("icon");
    ASSERT_NE(icon, nullptr);
    const std::filesystem::path folder = bed.engine->Single<platform::AssetPacks>().CacheFolder() / "icon";
    const std::filesystem::path part = folder / (icon->hash + ".part");
    ASSERT_TRUE(platform::files::CreateFolders(folder));
    // The pack's download file leads to a device that is always full; a failed download removes the file,
    // so it is put back before every attempt while the disk is to stay full.
    bool full = true;
    auto keepFull = [&] {
        std::error_code ec;
        if (full && !std::filesystem::is_symlink(part, ec)) std::filesystem::create_symlink("/dev/full", part, ec);
    };
    keepFull();
    Open(false);
    ASSERT_TRUE(bed.StepUntil([&] {
        keepFull();
        return BoxShows(DownloadMode::kPackNotStored) || BoxShows(DownloadMode::kPackFailed);
    }));
    EXPECT_EQ(Box().Message->Text(), "資源儲存失敗\n請確認裝置的儲存空間足夠後再試一次");
    EXPECT_EQ(Box().Title->Text(), "資源下載");
    EXPECT_TRUE(bed.engine.Log().AnyContains("No space left on device"))
        << bed.engine.Log().Dump();

    // With room again the button brings the pack in.
    full = false;
    std::filesystem::remove(part);
    Box().CancelCallback();
    ASSERT_TRUE(bed.StepUntil([&] { return Scene() == "5_MyRoom"; }));
    EXPECT_TRUE(Manager::FailedAssetBundles().empty());
}

// A row of the loading-banner table.
std::string BannerRow(int id, const std::string& url, bool open) {
    const std::string window = open
                                   ? R"({"dateBegin": "", "dateEnd": ""})"
                                   : R"({"dateBegin": "2017-01-01", "dateEnd": "2017-01-02", "hourEnd": 24})";
    return R"({"id": )" + std::to_string(id) + R"(, "bannerURL": ")" + url + R"(", "URL": "", "time": )" +
           window + "}";
}

class LoadingBannerTest : public DownloadSceneTest {
protected:
    LoadingBannerTest() {
        // The player has no character and makes none, so the scene stays.
        ClientData::instance().LocalDataCache = LocalDataCacheObject{"nobody", "", ""};
    }
    void SetRows(const std::vector<std::string>& rows) {
        std::string json = "[";
        for (const std::string& row : rows)
            json += (json.size() > 1 ? "," : "") + row;
        ASSERT_TRUE(LoadingBannerData::GetInstance().SetLoadingBannerDataInfo(json + "]"));
    }
    // The picture width of the banner texture that is shown, 0 for none; 8 for loading1, 6 for loading2.
    int ShownWidth() {
        for (platform::TextureImage* t : {Mode()->img0.Get(), Mode()->img1.Get()})
            if (t->Object().Parent()->ActiveSelf() && t->Alpha() >= 1 && t->MainTexture())
                return t->MainTexture()->Width();
        return 0;
    }
    // Steps until the shown banner changes, and answers the new one.
    int NextShown(int current) {
        int now = current;
        EXPECT_TRUE(bed.StepUntil([&] { return (now = ShownWidth()) != current && now != 0; }));
        return now;
    }
};

TEST_F(LoadingBannerTest, RowsOutsideTheirWindowAreSkippedAndTheRotationWraps) {
    ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
        R"([{"key": "loadingBannerChangeTime", "content": 1}])"));
    SetRows({BannerRow(1, banners.BannerUrl("loading1.png"), true),
             BannerRow(2, banners.BannerUrl("missing.png"), false),
             BannerRow(3, banners.BannerUrl("loading2.png"), true)});
    Open(true);
    const double opened = Now();
    EXPECT_EQ(NextShown(0), 8);
    // The change time passed and a whole cross-fade of a hundred frames ran.
    EXPECT_GE(Now() - opened, 1.0 + 100 * bed.engine->Options().fixedStep - 1e-6);
    EXPECT_EQ(Mode()->currentImg, 1);
    EXPECT_EQ(NextShown(8), 6);
    EXPECT_EQ(Mode()->currentImg, 0);
    EXPECT_EQ(NextShown(6), 8);
    EXPECT_EQ(banners.BannerRequests("missing.png"), 0);
    // Each picture was fetched once.
    EXPECT_EQ(banners.BannerRequests("loading1.png"), 1);
}

TEST_F(LoadingBannerTest, DuringTheCrossFadeTheTwoAlphasAddUpToOne) {
    SetRows({BannerRow(1, banners.BannerUrl("loading1.png"), true),
             BannerRow(2, banners.BannerUrl("loading2.png"), true)});
    Open(true);
    ASSERT_EQ(NextShown(0), 8);
    // Without the setting the next change starts as soon as the picture is in.
    bool faded = false;
    ASSERT_TRUE(bed.StepUntil([&] {
        const float a0 = Mode()->img0->Alpha();
        const float a1 = Mode()->img1->Alpha();
        if (a0 > 0 && a0 < 1) {
            EXPECT_NEAR(a0 + a1, 1.0f, 1e-5f);
            EXPECT_TRUE(Mode()->img0->Object().Parent()->ActiveSelf());
            EXPECT_TRUE(Mode()->img1->Object().Parent()->ActiveSelf());
            faded = true;
        }
        return ShownWidth() == 6;
    }));
    EXPECT_TRUE(faded);
    EXPECT_FALSE(Mode()->img1->Object().Parent()->ActiveSelf());
}

TEST_F(LoadingBannerTest, ABannerThatFailsLeavesThePreviousOneShown) {
    ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
        R"([{"key": "loadingBannerChangeTime", "content": 1}])"));
    SetRows({BannerRow(1, banners.BannerUrl("loading1.png"), true),
             BannerRow(2, banners.BannerUrl("missing.png"), true)});
    Open(true);
    ASSERT_EQ(NextShown(0), 8);
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().AnyContains("download failed: "); }));
    // Past the failed one's change time, within the next one's.
    bed.engine->StepSeconds(1.5);
    EXPECT_EQ(ShownWidth(), 8);
    EXPECT_EQ(Mode()->currentImg, 1);
    // The rotation goes on: the kept first picture comes round again, now in the other texture.
    ASSERT_TRUE(bed.StepUntil([&] { return Mode()->currentImg == 0 && ShownWidth() == 8; }));
}

TEST_F(LoadingBannerTest, NoRowInItsWindowShowsNothingAndStops) {
    SetRows({BannerRow(1, banners.BannerUrl("loading1.png"), false),
             BannerRow(2, banners.BannerUrl("loading2.png"), false)});
    Open(true);
    bed.engine->StepSeconds(2);
    EXPECT_EQ(ShownWidth(), 0);
    EXPECT_EQ(banners.Files().TotalRequests(), 0);
    EXPECT_EQ(Mode()->loadingBannerListIndex, 0);

    // Without a table there is nothing to show either.
    LoadingBannerData::GetInstance().SetLoadingBannerDataInfo("");
    Mode()->LoadNextBanner();
    EXPECT_EQ(banners.Files().TotalRequests(), 0);
}

}  // namespace
