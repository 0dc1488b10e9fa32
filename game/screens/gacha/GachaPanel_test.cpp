#include "game/screens/gacha/GachaPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/screens/gacha/GachaPerformance.h"
#include "game/server/ServerAPI.h"
#include "game/services/LanguageLoader.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/PushButton.h"
#include "tools/content_server/ContentServer.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/RewardFunctions.h"
#include "tools/game_server/ShopFunctions.h"

namespace {

using Lines = std::vector<std::string>;
using Reply = GameServer::Reply;
using Records = ClientDataRecords;
using Prize = RewardWorld::Prize;

Records::LotteryData LotteryRow(int id, std::optional<Records::ConsumeData> cost, std::string dateEnd = "") {
    Records::LotteryData row;
    row.id = id;
    row.consume = std::move(cost);
    row.comboAmount = 10;
    row.web = "https://lottery.example/" + std::to_string(id);
    row.time = TimePeriod("", dateEnd, std::nullopt, 0, 24);
    return row;
}

// Counts how often its object was switched on: an opening effect is restarted by switching it off and on.
class EnableCounter : public platform::Component {
public:
    // Grows with every switch-on seen since the counter was added. Tests read either the total or
    // the difference from an earlier reading.
    int enabled = 0;

protected:
    void WhenEnabled() override { ++enabled; }
};

// The lottery window of the room against the stand-in, which offers a gem lottery of one item stack
// (rarity 2), a gem lottery of a weapon (rarity 3) and a card (rarity 2), and a gold lottery; its banners
// come from a content server.
class GachaWindowTest : public ::testing::Test {
protected:
    GachaWindowTest() : content(folder.Path()) {
        uid = bench.SignIn(0, "Tester");
        auto png = platform::files::ReadBytes(ScreenBench::Fixtures() / "content/banner/loading1.png");
        // EXPECT rather than ASSERT, because the fatal macros return from the function and cannot
        // be used in a constructor. That is why the picture's bytes are checked again before they
        // are dereferenced.
        EXPECT_TRUE(png.ok());
        if (png.ok()) {
            EXPECT_TRUE(content.PublishBanner("lottery.png", *png));
        }
        bench.server.WithWorld([&](GameWorld& world) {
            auto& lotteries = world.Part<RewardWorld>().lotteries;
            // The third number of a prize is the amount handed out: the 3 here comes back as "x 3"
            // in the result show.
            lotteries = {{LotteryRow(1, Records::ConsumeData{"gem", 0, 10}, "2030-05-06 07:08:00"),
                          {Prize{"item", 10000002, 3, 1}}},
                         {LotteryRow(2, Records::ConsumeData{"gem", 0, 10}),
                          {Prize{"weapon", 1000005, 1, 1}, Prize{"card", 3000003, 1, 1}}},
                         {LotteryRow(3, Records::ConsumeData{"gold", 0, 500}), {Prize{"armor", 2000101, 1, 1}}}};
        });
        SetLotteryBanners(bench.server, {content.BannerUrl("lottery.png")});
        // Set before the room is entered, so the client starts with this balance and the first
        // test needs no refresh of its own.
        SetMoney(200, 1000);
        EXPECT_TRUE(bench.EnterRoom(0));
        panel = bench.Place<GachaPanel>(0, "GachaPanel");
    }

    // Changes the server's copy only. Once the client is in the room, a GetUserData call has to
    // follow before the window can see it.
    void SetMoney(int gems, int gold) {
        bench.server.WithWorld([&](GameWorld& world) {
            APIData::UserDataResponse* player = world.Part<PlayerWorld>().PlayerOf(world, uid);
            ASSERT_NE(player, nullptr);
            player->currency = Records::Currency{gems, 0, gold};
        });
    }

    // Opens the window and waits until its list is in place. The call count shows that the request
    // reached the server, and the overlay count of 0 that the reply has been handled; either alone
    // could hold too early.
    void Open() {
        const int asked = Calls("GetLotteryList");
        bench.On(0, [&] { panel->Open(nullptr); });
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && Calls("GetLotteryList") > asked; }));
        bench.Seconds(0.6);
    }
    int Calls(const std::string& function) { return bench.server.CallCount(function); }
    std::string At(const std::string& below) { return bench.PathOf(panel->Object()) + "/Main/" + below; }
    std::string Shown(const std::string& path) {
        const platform::UIScreenDump screen = bench.Screen(0);
        // An element missing from the screen dump gives "(hidden)", which keeps a hidden label
        // apart from a visible one with no text.
        const platform::UIDumpEntry* entry = screen.Find(path);
        return entry ? entry->text : "(hidden)";
    }
    bool Enabled(const std::string& button) {
        return bench.On(0, [&] {
            platform::SceneObject* object = bench.Driver(0).Find(At(button));
            // A button that cannot be found counts as disabled, so a wrong path fails the checks
            // that expect true but passes those that expect false.
            return object && object->GetComponent<platform::PushButton>()->IsEnabled();
        });
    }
    // Gives "title|message" of an open box and an empty text for a closed one. The fixed box is
    // the one GachaPerformanceCB writes its summary to; questions and failures use the other.
    std::string Box(bool fixed = false) {
        return bench.On(0, [&] {
            LobbyMode* lobby = LobbyMode::instance();
            MsgBoxPanel* box = fixed ? lobby->fixedMsgBoxPanel.Get() : lobby->msgBoxPanel.Get();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    }
    void Answer(bool yes) {
        // The box pops in first.
        bench.Seconds(0.3);
        const std::string path = bench.On(0, [&] {
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            return bench.PathOf(yes ? *box->YesButton : *box->NoButton);
        });
        ASSERT_NE(bench.Tap(0, path), nullptr);
        bench.Seconds(0.3);
    }
    void CloseBoxes() {
        bench.On(0, [] {
            LobbyMode::instance()->msgBoxPanel->Close();
            LobbyMode::instance()->fixedMsgBoxPanel->Close();
        });
    }
    void SelectCard(int id) {
        // The last part of the path is the lottery's id, the same text SetupGacha passes to
        // SetupUID.
        ASSERT_NE(bench.Tap(0, bench.PathOf(panel->gachaSelector->Grid->Object()) + "/" + std::to_string(id)), nullptr);
        bench.Seconds(0.2);
    }
    bool SceneLoaded() {
        return bench.On(0, [&] { return bench.Engine(0).Scenes().GetSceneByName("80_Gacha") != nullptr; });
    }
    // Draws with the button and Yes, until the show's scene is there.
    void Draw(const std::string& button) {
        ASSERT_NE(bench.Tap(0, At(button)), nullptr);
        ASSERT_NE(Box(), "");
        Answer(true);
        ASSERT_TRUE(bench.StepUntil([&] { return SceneLoaded() && bench.BusyCount(0) == 0; }));
    }
    GachaPerformance* Show() {
        // The return type is spelt out because the lambda returns both nullptr and a pointer, from
        // which the compiler cannot deduce one type.
        return bench.On(0, [&]() -> GachaPerformance* {
            platform::Scene* scene = bench.Engine(0).Scenes().GetSceneByName("80_Gacha");
            if (!scene) return nullptr;
            for (const auto& root : scene->RootObjects())
                if (auto* show = root->GetComponentInChildren<GachaPerformance>(true)) return show;
            return nullptr;
        });
    }
    // Returns a copy, taken inside bench.On because the list belongs to the current engine. A list
    // that was never set and an empty one look the same here.
    std::vector<Records::Stuff> Rewards() {
        return bench.On(0, [] { return GachaPanel::rewardList().value_or(std::vector<Records::Stuff>{}); });
    }
    platform::Json LastCall(const std::string& function) {
        platform::Json param;
        // Runs through the whole log without stopping, so the last matching call wins. If there is
        // none, the default Json comes back.
        for (const auto& call : bench.server.Calls())
            if (call.function == function) param = call.Param();
        return param;
    }

    ScreenBench bench;
    // Must stay above content: members are built in the order they are declared, and the
    // constructor passes folder.Path() to content.
    platform::testing::TempFolder folder{"gacha-content"};
    ContentServer content;
    std::string uid;
    GachaPanel* panel = nullptr;
};

TEST_F(GachaWindowTest, OpeningListsTheLotteriesAndSelectsTheLastOfTheServersList) {
    bench.On(0, [] {
        LanguageLoader::GetInstance().AddNewEntries(R"({"GachaTimeLimitFormat": ""})");
    });
    Open();
    // Highest id first; the end date's raw text while the format caption is empty.
    EXPECT_EQ(bench.Cells(0, panel->gachaSelector.Get()),
              (Lines{"3: 金幣祈願 常駐", "2: 武具祈願 常駐", "1: 強化石祈願 2030-05-06 07:08:00"}));
    bench.On(0, [] { LanguageLoader::GetInstance().AddNewEntries(R"({"GachaTimeLimitFormat": "{0:yyyy/MM/dd HH:mm} 截止"})"); });
    // A card writes its date text when it is opened, so the new caption shows only after the
    // window has been closed and opened again.
    bench.On(0, [&] { panel->Close(); });
    Open();
    EXPECT_EQ(bench.Cells(0, panel->gachaSelector.Get()).back(), "1: 強化石祈願 2030/05/06 07:08 截止");

    // The gold lottery: 1000 gold pays one draw of 500, not ten.
    bench.On(0, [&] { EXPECT_EQ(panel->lotteryData->id, 3); });
    EXPECT_EQ(Shown(At("Ten/Label")), "10連抽");
    EXPECT_EQ(Shown(At("Single/Amount")), "500");
    EXPECT_EQ(Shown(At("Ten/Amount")), "5000");
    EXPECT_EQ(Shown(At("Marquee/View/Content/1 Text")), "金幣祈願開放中");
    EXPECT_TRUE(Enabled("Single"));
    EXPECT_FALSE(Enabled("Ten"));
    // Tapping the disabled button must not even raise the question.
    bench.Tap(0, At("Ten"));
    EXPECT_EQ(Box(), "");

    // Gems pass whatever the balance; the banner comes from the content server.
    SelectCard(1);
    bench.On(0, [&] { EXPECT_EQ(panel->lotteryData->id, 1); });
    EXPECT_EQ(Shown(At("Ten/Amount")), "100");
    EXPECT_TRUE(Enabled("Single"));
    EXPECT_TRUE(Enabled("Ten"));
    // The banner arrives some time after the selection, because UpdateGacha blanks the picture and
    // then starts a download.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [&] { return panel->gachaBanner->MainTexture() != nullptr; }); }));
    // An exact count: fetching the same banner a second time would fail here.
    EXPECT_EQ(content.BannerRequests("lottery.png"), 1);

    // The information button opens the lottery's page.
    ASSERT_NE(bench.Tap(0, At("Information")), nullptr);
    bench.On(0, [] {
        WebViewPage* page = LobbyMode::instance()->webViewRoot.Get();
        EXPECT_TRUE(page->webView->Object().ActiveSelf());
    });
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(GachaWindowTest, CostsAndButtonsFollowTheCostKindAndTheBalance) {
    bench.server.WithWorld([&](GameWorld& world) {
        auto& lotteries = world.Part<RewardWorld>().lotteries;
        lotteries.push_back({LotteryRow(4, Records::ConsumeData{"item", 10000001, 3}), {Prize{"gold", 0, 100, 1}}});
        lotteries.push_back({LotteryRow(5, std::nullopt), {Prize{"gold", 0, 100, 1}}});
        lotteries.push_back({LotteryRow(6, Records::ConsumeData{"ticket", 0, 1}), {Prize{"gold", 0, 100, 1}}});
    });
    EXPECT_TRUE(bench.stand.SetItem(uid, 10000001, 20));
    SetMoney(5, 1000);
    // The money and items above were changed on the server only. The wait for 5 gems makes sure
    // the cases below are judged by the new balance and not by the 200 gems of the sign-in.
    bench.On(0, [] { ServerAPI::GetUserData(std::vector<std::string>{"Currency", "Item"}, false); });
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return ClientData::instance().currency->gem == 5; }); }));
    Open();

    // Every row checks three results of UpdateGacha for one lottery: the two button states and the
    // two price labels, joined by a space. Lottery 4 costs 3 and 30 items against 20 owned, so
    // only the single draw is enabled.
    const struct {
        int lottery;
        bool single, ten;
        std::string amounts;  // single and ten, "(hidden)" without a cost
    } cases[] = {
        {1, true, true, "10 100"},           // too few gems: both stay enabled
        {3, true, false, "500 5000"},        // gold for one draw only
        {4, true, false, "3 30"},            // 20 items pay six draws
        {5, true, true, "(hidden) (hidden)"},  // free
        {6, false, false, "1 10"},           // a kind nobody can pay
    };
    // The lottery id is attached to every check, because the line number alone would not tell
    // which row failed.
    for (const auto& c : cases) {
        SelectCard(c.lottery);
        EXPECT_EQ(Enabled("Single"), c.single) << c.lottery;
        EXPECT_EQ(Enabled("Ten"), c.ten) << c.lottery;
        EXPECT_EQ(Shown(At("Single/Amount")) + " " + Shown(At("Ten/Amount")), c.amounts) << c.lottery;
    }

    SelectCard(1);
    // With 5 gems against prices of 10 and 100, both buttons are enabled but lead to the shortage
    // message instead of the question.
    for (const char* button : {"Single", "Ten"}) {
        ASSERT_NE(bench.Tap(0, At(button)), nullptr);
        EXPECT_EQ(Box(), "抽獎|鑽石不足") << button;
        // Without this, the second round could read the box left over from the first.
        CloseBoxes();
    }
    // The free lottery asks with no cost name and 0, and No sends nothing.
    SelectCard(5);
    ASSERT_NE(bench.Tap(0, At("Ten")), nullptr);
    EXPECT_EQ(Box(), "抽獎|花費 0抽10次？");
    Answer(false);
    SelectCard(4);
    ASSERT_NE(bench.Tap(0, At("Single")), nullptr);
    EXPECT_EQ(Box(), "抽獎|花費強化石 3抽一次？");
    Answer(false);
    // Three lotteries were tried, by shortage and by No, and none of them may have sent a draw.
    EXPECT_EQ(Calls("Lottery"), 0);
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(GachaWindowTest, ADrawPlaysItsShowToTheEndAndTheSceneGoes) {
    Open();
    SelectCard(1);
    ASSERT_NE(bench.Tap(0, At("Single")), nullptr);
    EXPECT_EQ(Box(), "抽獎|花費鑽石 10抽一次？");
    Answer(true);
    ASSERT_TRUE(bench.StepUntil([&] { return SceneLoaded() && bench.BusyCount(0) == 0; }));
    // The three values come from Execute(1): the selected id, draws != 1 as false, and the number
    // of draws.
    EXPECT_EQ(LastCall("Lottery").at("id"), 1);
    EXPECT_EQ(LastCall("Lottery").at("isCombo"), false);
    EXPECT_EQ(LastCall("Lottery").at("amount"), 1);
    // The refresh came first: the window follows the new balance.
    bench.On(0, [] { EXPECT_EQ(ClientData::instance().currency->gem, 190); });
    EXPECT_EQ(Rewards().size(), 1u);

    GachaPerformance* show = Show();
    ASSERT_NE(show, nullptr);
    std::map<std::string, EnableCounter*> effects;
    // The counters have to be attached while the opening cover is still up, or the switch-on of
    // the effect would be missed.
    bench.On(0, [&] {
        effects["R"] = show->OpenFX_R->AddComponent<EnableCounter>();
        effects["SR"] = show->OpenFX_SR->AddComponent<EnableCounter>();
        effects["UR"] = show->OpenFX_UR->AddComponent<EnableCounter>();
    });
    EXPECT_TRUE(show->FadeInGO->ActiveSelf());
    // From the end of the opening: the effect, and 0.7 s later the item window.
    for (int frame = 0; frame < 600 && show->FadeInGO->ActiveSelf(); ++frame) bench.Seconds(0);
    // The loop above gives up after 600 frames, so an opening that never ends fails here instead
    // of hanging the test.
    ASSERT_FALSE(show->FadeInGO->ActiveSelf());
    // The prize of lottery 1 has rarity 2, which plays the SR effect once and neither of the
    // others.
    EXPECT_EQ(effects["SR"]->enabled, 1);
    EXPECT_EQ(effects["R"]->enabled + effects["UR"]->enabled, 0);
    // Brackets the 0.7 s delay: the item window is still closed after 0.6 s and open after 0.8 s.
    bench.Seconds(0.6);
    EXPECT_FALSE(show->ItemWinGO->ActiveSelf());
    bench.Seconds(0.2);
    ASSERT_TRUE(show->ItemWinGO->ActiveSelf());
    bench.On(0, [&] {
        EXPECT_EQ(show->amountLabel->Text(), "x 3");
        // A stack is identified by its item id. The ten-draw test shows the other case, where a
        // weapon or card is identified by its uuid.
        EXPECT_EQ(show->resultItem->UserContent, "10000002");
    });
    ASSERT_NE(bench.Tap(0, bench.PathOf(*show->ItemWinGO) + "/Next"), nullptr);
    bench.Seconds(0.5);
    EXPECT_TRUE(show->FadeGO->ActiveSelf());
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    EXPECT_EQ(Box(true), "") << "a show played to its end has no summary";
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(GachaWindowTest, TenDrawsSkippedShowTheirSummary) {
    Open();
    SelectCard(2);
    ASSERT_NE(bench.Tap(0, At("Ten")), nullptr);
    EXPECT_EQ(Box(), "抽獎|花費鑽石 100抽10次？");
    Answer(true);
    ASSERT_TRUE(bench.StepUntil([&] { return SceneLoaded() && bench.BusyCount(0) == 0; }));
    EXPECT_EQ(LastCall("Lottery").at("isCombo"), true);
    EXPECT_EQ(LastCall("Lottery").at("amount"), 10);
    const std::vector<Records::Stuff> rewards = Rewards();
    // Ten draws of one prize each give ten entries; equal prizes are not merged into one.
    ASSERT_EQ(rewards.size(), 10u);
    bench.On(0, [&] {
        // 200 gems less ten draws at 10.
        EXPECT_EQ(ClientData::instance().currency->gem, 100);
        // Every piece is owned, under its new uuid.
        for (const auto& reward : rewards) {
            // The optionals are dereferenced on the strength of the refresh: the scene is loaded
            // after it, so the new pieces are already in the client's data.
            const auto& weapons = *ClientData::instance().weapon;
            const auto& cards = *ClientData::instance().card;
            const bool owned =
                std::any_of(weapons.begin(), weapons.end(), [&](const auto& w) { return w.uuid == reward.uuid; }) ||
                std::any_of(cards.begin(), cards.end(), [&](const auto& c) { return c.uuid == reward.uuid; });
            EXPECT_TRUE(owned) << reward.uuid;
        }
    });

    // The first reward: a piece shows its uuid in the cell and no quantity.
    GachaPerformance* show = Show();
    ASSERT_NE(show, nullptr);
    // The opening lasts 3 s and the item window follows 0.7 s after it, so 3.8 s is just past the
    // moment it opens.
    bench.Seconds(3.8);
    ASSERT_TRUE(show->ItemWinGO->ActiveSelf());
    bench.On(0, [&] {
        EXPECT_EQ(show->resultItem->UserContent, rewards[0].uuid);
        EXPECT_EQ(show->amountLabel->Text(), "");
    });
    const std::string skip = bench.PathOf(show->Object()) + "/Skip";
    // Counts how often the fixed box is shown. Its text alone could not reveal a second summary,
    // because that would read exactly like the first.
    int summaries = 0;
    const int listening = bench.On(0, [&] {
        return MsgBoxPanel::AddShowListener([&](const MsgBoxPanel& box) {
            if (&box == LobbyMode::instance()->fixedMsgBoxPanel.Get()) ++summaries;
        });
    });
    // Skips twice in a row. Only the first tap must hit something; the second may find the button
    // already out of reach.
    ASSERT_NE(bench.Tap(0, skip), nullptr);
    bench.Tap(0, skip);
    bench.Seconds(0.5);
    // The summary is not up yet half a second after the skip; it comes with the end of the show.
    EXPECT_EQ(Box(true), "");
    ASSERT_TRUE(bench.StepUntil([&] { return !Box(true).empty(); }));
    // Rebuilds the text as GachaPerformanceCB does: a name, " x1" and a line break per reward,
    // with the last break removed.
    std::string summary = "抽獎結果|";
    for (const auto& reward : rewards)
        summary += std::string(reward.id == 1000005 ? "步銃" : "守門人") + " x1\n";
    summary.pop_back();
    EXPECT_EQ(Box(true), summary);
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    // One end for the two skips.
    bench.Seconds(1.5);
    // Waiting a little longer before counting gives a second end, if the second tap caused one,
    // time to show up.
    EXPECT_EQ(summaries, 1);
    // The listener writes to a local variable by reference, so it must be removed before this test
    // returns.
    bench.On(0, [&] { MsgBoxPanel::RemoveShowListener(listening); });
    CloseBoxes();

    // A success without rewards plays an empty show, not the previous draw's rewards again.
    bench.server.Register("Lottery", [](const GameServer::Call&) { return Reply::Text(R"({"errorCode":0})"); });
    ASSERT_NE(bench.Tap(0, At("Single")), nullptr);
    Answer(true);
    ASSERT_TRUE(bench.StepUntil([&] { return SceneLoaded() && bench.BusyCount(0) == 0; }));
    // The reply carried neither rewards nor an update list, so LotteryCallback replaced the ten
    // earlier rewards with an empty list and started the show without a refresh.
    EXPECT_TRUE(Rewards().empty());
    ASSERT_NE(Show(), nullptr);
    // With nothing to present, the show goes from its 3 s opening straight to its ending, and
    // nobody has to tap Next.
    bench.Seconds(3.5);
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(GachaWindowTest, AnEmptyShowPlaysTheOpeningAndTheEndingAndTheRaritiesPickTheEffects) {
    Open();
    bench.On(0, [] {
        // Fills the shared list by hand and loads the scene directly. No draw is involved, so the
        // test can choose rewards the server's lotteries do not offer.
        GachaPanel::rewardList() = std::vector<Records::Stuff>{};
        platform::Scenes().LoadSceneAsync("80_Gacha", platform::LoadSceneMode::Additive);
    });
    ASSERT_TRUE(bench.StepUntil([&] { return Show() != nullptr; }));
    GachaPerformance* show = Show();
    // The opening cover for 3 s, then straight to the ending.
    bench.Seconds(2.8);
    EXPECT_TRUE(show->FadeInGO->ActiveSelf());
    EXPECT_FALSE(show->FadeGO->ActiveSelf());
    // Checks both sides of the 3 s opening: the cover is still up at 2.8 s and has given way to
    // the ending at 3.2 s.
    bench.Seconds(0.4);
    EXPECT_FALSE(show->FadeInGO->ActiveSelf());
    EXPECT_TRUE(show->FadeGO->ActiveSelf());
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
    EXPECT_EQ(Box(true), "");

    // Rarity 3 item, 2 weapon, 1 card, a card without a row, a kind without rarity.
    bench.On(0, [] {
        // The fields are uuid, id and amount; items have no uuid. The order matters, because the
        // expected effects below follow it.
        GachaPanel::rewardList() = std::vector<Records::Stuff>{
            {"", 10000003, 1}, {"w-1", 1000003, 1}, {"c-1", 3000001, 1}, {"c-2", 3999999, 1}, {"", 9000001, 50}};
        platform::Scenes().LoadSceneAsync("80_Gacha", platform::LoadSceneMode::Additive);
    });
    ASSERT_TRUE(bench.StepUntil([&] { return Show() != nullptr; }));
    // Has to be fetched again: the earlier pointer belonged to the scene that was unloaded.
    show = Show();
    std::map<std::string, EnableCounter*> effects;
    bench.On(0, [&] {
        effects["R"] = show->OpenFX_R->AddComponent<EnableCounter>();
        effects["SR"] = show->OpenFX_SR->AddComponent<EnableCounter>();
        effects["UR"] = show->OpenFX_UR->AddComponent<EnableCounter>();
    });
    std::vector<std::string> played;
    // Holds the counts of the round before. A name read for the first time starts at 0.
    std::map<std::string, int> before;
    for (int i = 0; i < 5; ++i) {
        // Next before the window opens changes nothing.
        bench.On(0, [&] { show->Next(); });
        for (int frame = 0; frame < 600 && !show->ItemWinGO->ActiveSelf(); ++frame) bench.Seconds(0);
        ASSERT_TRUE(show->ItemWinGO->ActiveSelf()) << i;
        for (auto& [name, counter] : effects) {
            // An effect whose count has changed was played for this reward. The same effect may
            // come several times in a row, which is why the counts are compared with the last
            // round and not with 0.
            if (counter->enabled != before[name]) played.push_back(name);
            before[name] = counter->enabled;
        }
        bench.On(0, [&] { show->Next(); });
        bench.Seconds(0);
    }
    // The last two rewards, for which no rarity is known, play the same effect as rarity 1.
    EXPECT_EQ(played, (std::vector<std::string>{"UR", "SR", "R", "R", "R"}));
    bench.On(0, [&] {
        // Going from three stars down to one checks that stars lit by an earlier reward are
        // switched off again.
        show->SetupStar(3);
        show->SetupStar(1);
        ASSERT_EQ(show->starList.size(), 3u);
        EXPECT_TRUE(show->starList[0]->ActiveSelf());
        EXPECT_FALSE(show->starList[2]->ActiveSelf());
    });
    ASSERT_TRUE(bench.StepUntil([&] { return !SceneLoaded(); }));
}

TEST_F(GachaWindowTest, FailuresShowTheirBoxCloseTheWindowAndLeaveTheOverlayClosed) {
    // The list is refused.
    bench.server.Register("GetLotteryList", [](const GameServer::Call&) {
        return Reply::Text(R"({"errorCode":-2,"result":"busy"})");
    });
    bench.On(0, [&] { panel->Open(nullptr); });
    ASSERT_TRUE(bench.StepUntil([&] { return !Box().empty(); }));
    // The message is the caption for the failed request, a line break and the server's own result
    // text.
    EXPECT_EQ(Box(), "系統|讀取抽獎失敗\nbusy");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(bench.BusyCount(0), 0);
    CloseBoxes();

    // An empty list: no card, no selection, the buttons do nothing.
    bench.server.Register("GetLotteryList", [](const GameServer::Call&) { return Reply::Text(R"({"errorCode":0})"); });
    Open();
    EXPECT_TRUE(bench.Cells(0, panel->gachaSelector.Get()).empty());
    // Calls the methods directly, so it is their own check for a missing selection that is tested
    // and not the state of the buttons.
    bench.On(0, [&] {
        panel->ExecuteGacha();
        panel->ExecuteNGacha();
        panel->OpenInfomation();
    });
    EXPECT_EQ(Box(), "");

    // The draw is refused, answered with nothing, or with what is no reply.
    RegisterShopFunctions(bench.server);
    bench.server.WithWorld([&](GameWorld& world) {
        // A single lottery, so opening the window selects it without a tap on a card.
        world.Part<RewardWorld>().lotteries = {{LotteryRow(1, Records::ConsumeData{"gem", 0, 10}), {Prize{"item", 10000002, 3, 1}}}};
    });
    // A refusal with a reason, an empty reply and text that cannot be parsed each lead to a
    // different message, while the window, overlay and scene must end up the same.
    const struct {
        std::string reply;
        std::string box;
    } cases[] = {
        {R"({"errorCode":-33,"result":"not enough to draw"})", "系統|抽獎失敗\nnot enough to draw"},
        {"", "系統|伺服器沒有回應"},
        {"<html>", "系統|抽獎失敗"},
    };
    for (const auto& c : cases) {
        // The handler captures its own copy of the reply text and so does not depend on the loop
        // variable.
        bench.server.Register("Lottery", [reply = c.reply](const GameServer::Call&) { return Reply::Text(reply); });
        // Opened anew in every round, because Fail closed the window in the one before.
        Open();
        ASSERT_NE(bench.Tap(0, At("Single")), nullptr);
        Answer(true);
        // Waits for the failure title at the start of the text. The question uses the same box, so
        // waiting for just any text could stop at the question.
        ASSERT_TRUE(bench.StepUntil([&] { return Box().rfind("系統", 0) == 0; })) << c.reply;
        EXPECT_EQ(Box(), c.box);
        EXPECT_FALSE(panel->IsOpen());
        EXPECT_EQ(bench.BusyCount(0), 0);
        EXPECT_FALSE(SceneLoaded());
        CloseBoxes();
    }

    // A draw whose refresh fails: no show, and the overlay closes all the same.
    RegisterShopFunctions(bench.server);
    bench.server.WithWorld([&](GameWorld& world) {
        world.Part<RewardWorld>().lotteries = {{LotteryRow(1, Records::ConsumeData{"gem", 0, 10}), {Prize{"item", 10000002, 3, 1}}}};
    });
    bench.server.Register("GetUserData", [](const GameServer::Call&) { return Reply::Text(R"({"errorCode":-9,"result":"x"})"); });
    Open();
    // Earlier parts of this test have already sent draws and refreshes, so the wait below compares
    // with these counts instead of fixed numbers.
    const int draws = Calls("Lottery");
    const int refreshes = Calls("GetUserData");
    ASSERT_NE(bench.Tap(0, At("Single")), nullptr);
    Answer(true);
    // The overlay count is not enough by itself, since it could be read before the refresh is
    // sent. The two call counts show that the draw went through and that the refresh was
    // attempted.
    ASSERT_TRUE(bench.StepUntil([&] {
        return Calls("GetUserData") > refreshes && Calls("Lottery") == draws + 1 && bench.BusyCount(0) == 0;
    }));
    // Leaves time for a scene load to finish, so that a show started by mistake would be noticed
    // by the check below.
    bench.Seconds(1);
    EXPECT_FALSE(SceneLoaded());
    EXPECT_EQ(bench.BusyCount(0), 0);
}

}  // namespace
