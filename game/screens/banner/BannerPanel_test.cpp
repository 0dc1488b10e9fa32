#include "game/screens/banner/BannerPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/screens/banner/BannerView.h"
#include "game/testing/ScreenBench.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TextureImage.h"
#include "tools/content_server/ContentServer.h"

namespace {

using Lines = std::vector<std::string>;

// The lobby's banner window over the room, its pictures on a loopback content server.
class BannerStripTest : public ::testing::Test {
protected:
    BannerStripTest() {
        EXPECT_TRUE(content.PublishBanners(ScreenBench::Fixtures() / "content/banner"));
        bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.EnterRoom(0));
        panel = bench.Place<BannerPanel>(0, "BannerPanel");
        EXPECT_NE(panel, nullptr);
    }

    // Rows always inside their window: id, picture, page.
    struct Row {
        int id;
        std::string picture;
        std::string page;
    };
    void SetRows(const std::vector<Row>& rows) {
        std::string json = "[";
        for (const Row& r : rows) {
            if (json.size() > 1) json += ",";
            json += R"({"id": )" + std::to_string(r.id) + R"(, "bannerURL": ")" +
                    content.BannerUrl(r.picture) + R"(", "URL": ")" + r.page +
                    R"(", "time": {"dateBegin": "", "dateEnd": "", "hourBegin": 0, "hourEnd": 24}})";
        }
        bench.On(0, [&] { ASSERT_TRUE(BannerData::GetInstance().SetBannerDataInfo(json + "]")); });
    }
    void Open() {
        bench.On(0, [&] { panel->Open(); });
        bench.Seconds(0.1);
    }
    BannerView* View() { return panel->bannerView.Get(); }
    std::string Path(const std::string& below) { return bench.PathOf(panel->Object()) + "/" + below; }
    // The page dots as the player sees them, left to right. The dots are copies of one name, so each
    // is read from its own labels rather than by path.
    std::string Dots() {
        std::string out;
        bench.On(0, [&] {
            const auto shows = [](const platform::SceneObject& dot, std::string_view part) {
                const platform::Transform* at = dot.GetTransform().Find(part);
                const auto* label = at ? at->Object().GetComponent<platform::TextLabel>() : nullptr;
                return label && label->IsVisible();
            };
            for (const auto& dot : View()->bannerTipsGrid->Object().Children()) {
                if (dot->IsDestroyed()) continue;
                if (shows(*dot, "On"))
                    out += "●";
                else if (shows(*dot, "Off"))
                    out += "○";
            }
        });
        return out;
    }
    // Where the strip's clipping panel rests: its x and its clip offset's x.
    std::pair<float, float> Rest() {
        return bench.On(0, [&] {
            platform::WidgetPanel* clip = View()->bannerPanel.Get();
            return std::make_pair(clip->Object().GetTransform().LocalPosition().x, clip->ClipOffset().x);
        });
    }
    // The page the web view shows, without the added query; "" when none.
    std::string WebPage() {
        return bench.On(0, [] {
            WebViewFrame* frame = LobbyMode::instance()->webViewRoot->webView.Get();
            return frame ? WebViewFrame::WithoutQuery(frame->url) : std::string();
        });
    }

    platform::testing::TempFolder root{"content"};
    ContentServer content{root.Path()};
    ScreenBench bench;
    BannerPanel* panel = nullptr;
};

TEST_F(BannerStripTest, CellsByIdDotsByTableOrderAndPicturesOnceFromTheServer) {
    SetRows({{7, "loading1.png", "https://a/7"},
             {3, "loading2.png", "https://a/3"},
             {5, "loading1.png", "https://a/5"}});
    Open();
    EXPECT_EQ(bench.Cells(0, View()), (Lines{"999996:", "999994:", "999992:"}));
    EXPECT_EQ(Dots(), "●○○");
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.On(0, [&] {
            for (const auto& cell : View()->Objects)
                if (!static_cast<BannerObject*>(cell.Get())->texture->MainTexture()) return false;
            return true;
        });
    }));
    // Reopened, the cells come again by uid and the pictures from memory; the dots are made anew.
    // (Two cells asking one address at once may each fetch it: only the reopening must not.)
    const int firstRequests = content.BannerRequests("loading1.png");
    EXPECT_GE(firstRequests, 1);
    bench.On(0, [&] { panel->Close(); });
    Open();
    EXPECT_EQ(bench.Cells(0, View()), (Lines{"999996:", "999994:", "999992:"}));
    EXPECT_EQ(Dots(), "●○○");
    bench.On(0, [&] { EXPECT_EQ(View()->bannerTipsGrid->Object().Children().size(), 3u); });
    EXPECT_EQ(content.BannerRequests("loading1.png"), firstRequests);
    EXPECT_EQ(content.BannerRequests("loading2.png"), 1);
}

TEST_F(BannerStripTest, ThreeBannersSlideThereAndBackEverySixSeconds) {
    SetRows({{7, "loading1.png", ""}, {3, "loading2.png", ""}, {5, "loading1.png", ""}});
    Open();
    bench.Seconds(4.8);
    EXPECT_EQ(Dots(), "●○○");
    EXPECT_EQ(Rest(), std::make_pair(0.f, 0.f));
    const std::vector<std::string> expected = {"○●○", "○○●", "○●○", "●○○", "○●○"};
    const std::vector<float> at = {1, 2, 1, 0, 1};
    for (size_t i = 0; i < expected.size(); ++i) {
        // A slide's dot moves at once; the strip arrives one second later and rests for five.
        bench.Seconds(i == 0 ? 0.3 : 4.8);
        EXPECT_EQ(Dots(), expected[i]) << i;
        bench.Seconds(1.2);
        EXPECT_EQ(Rest(), std::make_pair(-400 * at[i], 400 * at[i])) << i;
    }
}

TEST_F(BannerStripTest, OneBannerHasOneMarkedDotAndStaysPut) {
    SetRows({{1, "loading1.png", ""}});
    Open();
    EXPECT_EQ(Dots(), "●");
    bench.Seconds(13);
    EXPECT_EQ(Dots(), "●");
    EXPECT_EQ(Rest(), std::make_pair(0.f, 0.f));
    bench.On(0, [&] { EXPECT_FALSE(View()->isBannerReadyToMove); });
}

TEST_F(BannerStripTest, ADragToTheThirdBannerMarksItAndTheNextSlideGoesBack) {
    // In id order, so that the screen order is the table order.
    SetRows({{3, "loading1.png", ""}, {5, "loading2.png", ""}, {7, "loading1.png", ""}});
    Open();
    bench.Seconds(3);
    // Dragged by the screen distance from the first banner to the third (the screen is scaled).
    ASSERT_TRUE(bench.On(0, [&] {
        platform::UIDriver driver = bench.Driver(0);
        const auto first = driver.ScreenPointOf(Path("Strip/Grid/999996"));
        const auto third = driver.ScreenPointOf(Path("Strip/Grid/999992"));
        return first && third && driver.Drag(Path("Strip/Grid/999996"), *first - *third, 16);
    }));
    bench.Seconds(1);
    EXPECT_EQ(Dots(), "○○●");
    // The drag restarted the wait: nothing moves five seconds after the first would have come.
    bench.Seconds(4.5);
    EXPECT_EQ(Dots(), "○○●");
    bench.Seconds(1.5);
    EXPECT_EQ(Dots(), "○●○");
    bench.Seconds(1.2);
    EXPECT_EQ(Rest().first, -400);
}

TEST_F(BannerStripTest, ATapOpensOnlyWebPages) {
    struct Case {
        std::string page;
        bool opens;
    } cases[] = {{"https://news.example/a", true},
                 {"HTTP://news.example/b", true},
                 {"httpx://news.example/c", false},
                 {"ftp://news.example/d", false},
                 {"", false}};
    for (const Case& c : cases) {
        SetRows({{1, "loading1.png", c.page}});
        bench.On(0, [&] {
            // The page of the case before would cover the strip.
            WebViewPage* page = LobbyMode::instance()->webViewRoot.Get();
            page->CloseWebview();
            if (WebViewFrame* frame = page->webView.Get()) frame->url.clear();
        });
        Open();
        ASSERT_TRUE(bench.Tap(0, Path("Strip/Grid/999998"))) << c.page;
        bench.Seconds(0.1);
        EXPECT_EQ(WebPage(), c.opens ? c.page : "") << c.page;
        // Refused by the banner itself, before the web view is asked.
        if (!c.opens && !c.page.empty()) {
            EXPECT_FALSE(bench.rig.Test(0).Log().AnyContains("Not opening \"" + c.page)) << c.page;
        }
        bench.On(0, [&] { panel->Close(); });
    }
}

}  // namespace
