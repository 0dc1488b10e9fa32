/*
 * Runs the skill list in a test room against a test game server, from taps on cards and buttons to
 * what the player sees and what the server has stored. The fixture signs a player in with three
 * learned skills and one upgrade stone, enters the room and places the overview there. Helpers
 * tap, read the visible text or read the server's record, so a test can tell a change on the
 * server from one on the card.
 */
#include "game/screens/equipment/BattleSkillOverview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/device/WebViewFrame.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/testing/TestEngine.h"
#include "platform/android/WebViewPane.h"

namespace {

using Lines = std::vector<std::string>;
using Forced = GameServer::ForcedReply;

// The fixture tables with more great-sword skills (weapon kind 1): one to learn at level 10, one that
// cannot be learned, one learned by an item, and two cost types (gold only, nothing at all).
std::filesystem::path SkillTables() {
    // A folder of the test program's own, removed when it ends.
    static const platform::testing::TempFolder tables("battle-skill-tables");
    const std::filesystem::path folder = tables.Path() / "masterdata";
    // The folder is shared by every call in one program run, and amend adds rows, so each call
    // starts from a new copy. Copying over files that exist would fail, as recursive copying alone
    // does not overwrite.
    std::filesystem::remove_all(folder);
    std::filesystem::copy(ScreenBench::Fixtures() / "masterdata", folder, std::filesystem::copy_options::recursive);
    // Adds rows to a table that is a JSON array. The whole file is parsed before it is written
    // again.
    auto amend = [&](const char* file, const platform::Json& rows) {
        std::ifstream in(folder / file);
        platform::Json table = platform::Json::parse(in);
        for (const auto& row : rows)
            table.push_back(row);
        std::ofstream(folder / file) << table.dump();
    };
    // A learnLevel or learnItem of -1 means that way of learning is not offered; with both at -1
    // the card reads as closed.
    auto skill = [](int id, int component, int maxLevel, int learnLevel, int learnItem, int cost) {
        return platform::Json{{"id", id},           {"skillID", component},   {"occupation", 1},
                              {"maxLevel", maxLevel}, {"learnLevel", learnLevel}, {"learnItem", learnItem},
                              {"upgradeCostType", cost}, {"powerType", 0},      {"atlasName", "SKILL_01"},
                              {"iconName", "ICON_SKILL_001"}};
    };
    // 4000003 needs level 10, 4000004 has neither way, and 4000005 needs an item. 4000006 and
    // 4000007 also name an item, but the fixture learns them, so their cards show a level. The top
    // level of 1 makes 4000007 a learned skill with no upgrade left.
    amend("Skill.json", {skill(4000003, 10002, 2, 10, -1, 3), skill(4000004, 10003, 1, -1, -1, 1),
                         skill(4000005, 10005, 3, -1, 10000003, 4), skill(4000006, 999999, 3, -1, 10000003, 3),
                         skill(4000007, 10002, 1, -1, 10000003, 4)});
    // Type 3 takes 500 gold at level 1 and type 4 takes nothing, which gives a question with one
    // cost line and one with none.
    amend("UpgradeCostType.json",
          {{{"type", 3}, {"level", 1}, {"consumeGold", 500}, {"consumeItemID", 0}, {"consumeItemAmount", 0}},
           {{"type", 4}, {"level", 1}, {"consumeGold", 0}, {"consumeItemID", 0}, {"consumeItemAmount", 0}}});
    return folder;
}

// The list from the fixture template "BattleSkillOverview" in the room, against the stand-in. Learned:
// 4000001 at level 1 of 5, 4000006 at 1 of 3, 4000007 at its top level 1.
class BattleSkillListTest : public ::testing::Test {
protected:
    // SkillTables runs before the bench is constructed, so the amended tables are on disk when it
    // starts.
    BattleSkillListTest() : bench(1, SkillTables()) {
        seq = bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.stand.ClearStuff(seq));
        EXPECT_TRUE(bench.stand.LearnSkill(seq, 4000001, 1));
        EXPECT_TRUE(bench.stand.LearnSkill(seq, 4000006, 1));
        EXPECT_TRUE(bench.stand.LearnSkill(seq, 4000007, 1));
        // One stone pays for the first upgrade of 4000001; the next one costs two and is refused.
        EXPECT_TRUE(bench.stand.SetItem(seq, 10000001, 1));
        // The room comes before the overview, which finds its message box and overlay through
        // LobbyMode.
        EXPECT_TRUE(bench.EnterRoom(0));
        overview = bench.Place<BattleSkillOverview>(0, "BattleSkillOverview");
        EXPECT_NE(overview, nullptr);
    }

    // Opens for weapon kind 1 and records each confirmation as "slot:id". The wait lets the pop-up
    // finish before anything is tapped.
    void Open(int slot) {
        bench.On(0, [&] {
            overview->Open(slot, 1, [this](int s, int id) { confirmed.push_back(std::to_string(s) + ":" + std::to_string(id)); });
        });
        bench.Seconds(0.5);
    }
    std::string Root() { return bench.PathOf(overview->Object()); }
    void Select(int id) {
        bench.Tap(0, Root() + "/Main/Skills/Grid/" + std::to_string(id));
        bench.Seconds(0.2);
    }
    Lines Cards() { return bench.Cells(0, overview->skillSelector.Get()); }
    // The text of one element on the screen, with the state added for a button, or "(hidden)" when
    // the dump has no such element.
    std::string Shown(const std::string& below) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(Root() + "/" + below);
        return entry ? entry->text + (entry->kind == platform::UIDumpEntry::Kind::Button ? " " + entry->state : "")
                     : "(hidden)";
    }
    // "upgrade enabled|confirm disabled" and the like.
    std::string Buttons() {
        return bench.On(0, [&] {
            auto state = [](const platform::PushButton* b) { return b->IsEnabled() ? "enabled" : "disabled"; };
            return std::string("upgrade ") + state(overview->upgradeButton.Get()) + "|confirm " +
                   state(overview->confirmButton.Get());
        });
    }
    platform::WebViewPane* Web() {
        return bench.On(0, [&] { return overview->previewWebView->webViewObject.Get(); });
    }
    bool WebShown() {
        platform::WebViewPane* web = Web();
        return web && bench.On(0, [&] { return web->GetVisibility(); });
    }
    std::string LastPage() {
        platform::WebViewPane* web = Web();
        if (!web) return "";
        const std::string url = bench.On(0, [&] { return web->LoadedUrls().back(); });
        // Cuts the address at the first '?'; without one, find returns npos and substr keeps the
        // whole text.
        return url.substr(0, url.find('?'));
    }
    MsgBoxPanel* Box() {
        return bench.On(0, [] { return LobbyMode::instance()->msgBoxPanel.Get(); });
    }
    // Title and message joined by a bar, or empty when the box is not visible, so one comparison
    // covers both whether it is up and what it says.
    std::string BoxText() {
        return bench.On(0, [&] {
            MsgBoxPanel* box = Box();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    }
    void TapBox(platform::Handle<platform::SceneObject> MsgBoxPanel::*button) {
        bench.Tap(0, bench.PathOf(*(Box()->*button)));
        bench.Seconds(0.5);
    }
    // Asks to upgrade the selected skill and answers Yes; waits until the overlay is down again.
    void UpgradeWithYes() {
        bench.Tap(0, Root() + "/Main/Upgrade");
        bench.Seconds(0.3);
        TapBox(&MsgBoxPanel::YesButton);
        // Waits for both, since an overlay that is down does not yet prove that the result box is
        // up. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && !BoxText().empty(); }));
        bench.Seconds(0.3);
    }
    // Reads the level from the server's record and not from the client, with -1 for a skill not
    // learned.
    int LearnedLevel(int id) {
        const APIData::UserDataResponse player = bench.stand.Player(seq).value();
        for (const auto& s : *player.skill)
            if (s.skillID == id) return s.level;
        return -1;
    }

    ScreenBench bench;
    std::string seq;
    BattleSkillOverview* overview = nullptr;
    std::vector<std::string> confirmed;
};

TEST_F(BattleSkillListTest, EverySkillOfTheWeaponKindShowsItsLevelOrWhatItTakesToLearnIt) {
    Open(0);
    // The rows come in falling id order, so 4000001 is last. 4000003 and 4000007 share component
    // 10002 and so both show 5 as their SP; the cards without a learned level end in what it takes
    // to learn them.
    EXPECT_EQ(Cards(), (Lines{"4000007: LV 1 破甲 大劍 5", "4000006: LV 1 重斬 大劍 0",
                              "4000005: 劍舞 大劍 0 使用 星之碎片 習得", "4000004: 裂地 大劍 10 尚未開放",
                              "4000003: 旋風斬 大劍 5 等級 10 習得", "4000001: LV 1 斬擊 大劍 0"}))
        << bench.Screen(0).ToString();
    // A shown requirement keeps the selection's look under it.
    bench.On(0, [&] {
        auto* locked = dynamic_cast<BattleSkillCard*>(overview->skillSelector->GetObject("4000003"));
        auto* learned = dynamic_cast<BattleSkillCard*>(overview->skillSelector->GetObject("4000001"));
        ASSERT_TRUE(locked && learned);
        EXPECT_EQ(locked->selectedObj->Depth(), locked->unLearnedLabel->Depth() - 1);
        EXPECT_EQ(learned->selectedObj->Depth(), learned->unselectedObj->Depth() + 1);
    });
}

TEST_F(BattleSkillListTest, SelectingShowsTheDescriptionAndPreviewAndEnablesWhatTheSkillAllows) {
    Open(2);
    EXPECT_EQ(Buttons(), "upgrade disabled|confirm disabled");
    struct Case {
        int id;
        std::string info, buttons;
    };
    const std::vector<Case> cases = {
        {4000001, "連續斬擊三段", "upgrade enabled|confirm enabled"},
        {4000003, "迴旋攻擊周圍", "upgrade disabled|confirm disabled"},
        {4000007, "擊破護甲", "upgrade disabled|confirm enabled"},  // at its top level
    };
    for (const Case& c : cases) {
        Select(c.id);
        EXPECT_EQ(Shown("Main/Info"), c.info) << c.id;
        EXPECT_EQ(Buttons(), c.buttons) << c.id;
        EXPECT_EQ(LastPage(), "http://127.0.0.1/skill/" + std::to_string(c.id) + ".html") << c.id;
        EXPECT_TRUE(WebShown()) << c.id;
    }
    // Only the selected card looks selected.
    bench.On(0, [&] {
        // 4000007 was tapped last, so the two earlier cards must have been switched back.
        for (int id : {4000001, 4000003, 4000007}) {
            auto* card = dynamic_cast<BattleSkillCard*>(overview->skillSelector->GetObject(std::to_string(id)));
            EXPECT_EQ(card->selectedObj->Object().ActiveSelf(), id == 4000007) << id;
            EXPECT_EQ(card->unselectedObj->Object().ActiveSelf(), id != 4000007) << id;
        }
    });

    // Confirming hands over the slot and the skill, then closes.
    Select(4000001);
    bench.Tap(0, Root() + "/Main/Confirm");
    EXPECT_EQ(confirmed, Lines{"2:4000001"});
    bench.On(0, [&] { EXPECT_FALSE(overview->Object().ActiveSelf()); });
    EXPECT_FALSE(WebShown());

    // A new opening forgets the selection: nothing to confirm or upgrade until a card is chosen.
    Open(3);
    EXPECT_EQ(Buttons(), "upgrade disabled|confirm disabled");
    // Called directly because the buttons are off: both operations must also stop by themselves
    // when no card is selected.
    bench.On(0, [&] {
        overview->ConfirmSkill();
        overview->OpenUpgrade();
        EXPECT_TRUE(overview->Object().ActiveSelf());
    });
    EXPECT_EQ(confirmed, Lines{"2:4000001"});
    EXPECT_EQ(BoxText(), "");
}

TEST_F(BattleSkillListTest, TheUpgradeQuestionNamesTheCost) {
    Open(0);
    struct Case {
        int id;
        std::string text;
    };
    // The costs are 100 gold and a stone, 500 gold from type 3, and nothing from type 4, so the
    // last text has no list of costs.
    const std::vector<Case> cases = {
        {4000001, "升級技能|需要：\n金幣 x100\n強化石 x1\n確定要升級嗎？"},
        {4000006, "升級技能|需要：\n金幣 x500\n確定要升級嗎？"},
        {4000007, "升級技能|確定要升級嗎？"},
    };
    for (const Case& c : cases) {
        Select(c.id);
        // The button of a skill at its top level is off; the operation still asks.
        bench.On(0, [&] { overview->OpenUpgrade(); });
        bench.Seconds(0.3);
        EXPECT_EQ(BoxText(), c.text) << c.id;
        bench.On(0, [&] { EXPECT_TRUE(overview->askUpgradeObject->ActiveSelf()); });
        EXPECT_FALSE(WebShown()) << c.id;
        TapBox(&MsgBoxPanel::NoButton);
        EXPECT_TRUE(WebShown()) << c.id;
    }
    EXPECT_EQ(bench.server.CallCount("UpgradeSkillByItem"), 0);
}

TEST_F(BattleSkillListTest, AnUpgradeIsPaidOnTheServerAndTheCardShowsTheNewLevel) {
    Open(0);
    Select(4000001);
    UpgradeWithYes();
    EXPECT_EQ(BoxText(), "升級完成|技能升級成功");
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_EQ(LearnedLevel(4000001), 2);
    const APIData::UserDataResponse player = bench.stand.Player(seq).value();
    // 5000 is the gold the player starts with, and 100 the price for leaving level 1.
    EXPECT_EQ(player.currency->gold, 5000 - 100);
    // The single stone is gone on the client as well, which shows that its player data was brought
    // up to date after the upgrade.
    bench.On(0, [] { EXPECT_EQ(ClientData::instance().ItemAmount(10000001), 0); });
    EXPECT_EQ(Cards().back(), "4000001: LV 2 斬擊 大劍 0");
    EXPECT_FALSE(WebShown());
    TapBox(&MsgBoxPanel::CancelButton);
    EXPECT_TRUE(WebShown());

    // The upgraded card goes on selecting its skill.
    Select(4000006);
    Select(4000001);
    EXPECT_EQ(Shown("Main/Info"), "連續斬擊三段");
    EXPECT_EQ(Buttons(), "upgrade enabled|confirm enabled");
}

TEST_F(BattleSkillListTest, RefusalsAndFailuresShowTheFailureBoxAndChangeNothing) {
    Open(0);
    Select(4000001);
    struct Case {
        const char* what;
        std::optional<Forced> forced;
        std::string box;
    };
    // Without a forced reply the server itself refuses: 4000001 is at level 2 and no stone is
    // left. The forced ones reach the other failure branches of UpgradeSkillByItemCallback, and
    // only the refusal carries a reason to append to the box.
    const std::vector<Case> cases = {
        {"refused: level 2 costs two stones", std::nullopt, "系統|技能升級失敗\nnot enough gold or items"},
        {"transport failure", Forced::HttpStatus(500), "系統|連線失敗\n請稍後再試"},
        {"empty reply", Forced::ResultText(""), "系統|伺服器沒有回應"},
        // The text {"errorCode": in Base64.
        {"unreadable reply", Forced::Content(R"({"output":"eyJlcnJvckNvZGUiOg=="})"), "系統|技能升級失敗"},
    };
    // First a level up, so that the next one costs more than the player has.
    UpgradeWithYes();
    TapBox(&MsgBoxPanel::CancelButton);
    for (const Case& c : cases) {
        if (c.forced) bench.server.Force("UpgradeSkillByItem", *c.forced);
        UpgradeWithYes();
        EXPECT_EQ(BoxText(), c.box) << c.what;
        EXPECT_EQ(bench.BusyCount(0), 0) << c.what;
        EXPECT_FALSE(WebShown()) << c.what;
        TapBox(&MsgBoxPanel::CancelButton);
        EXPECT_TRUE(WebShown()) << c.what;
        // The level must still be 2 from the upgrade before the loop.
        EXPECT_EQ(LearnedLevel(4000001), 2) << c.what;
    }
    EXPECT_EQ(Cards().back(), "4000001: LV 2 斬擊 大劍 0");

    // The server judges the top level itself, whatever the button says.
    Select(4000007);
    bench.On(0, [&] { overview->OpenUpgrade(); });
    bench.Seconds(0.3);
    TapBox(&MsgBoxPanel::YesButton);
    ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && !BoxText().empty(); }));
    EXPECT_EQ(BoxText(), "系統|技能升級失敗\nthe skill is at its top level");
    EXPECT_EQ(LearnedLevel(4000007), 1);
}

TEST_F(BattleSkillListTest, AFailedRefreshAfterAnUpgradeLeavesTheCardAndClosesTheOverlay) {
    Open(0);
    Select(4000001);
    // Only the refresh fails; the upgrade request itself still succeeds. The server then holds
    // level 2 while the card shows 1, because RefreshUpgradedCard runs only after a successful
    // refresh.
    bench.server.Force("GetUserData", Forced::HttpStatus(500));
    UpgradeWithYes();
    EXPECT_EQ(LearnedLevel(4000001), 2);
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_NE(BoxText(), "升級完成|技能升級成功");
    EXPECT_EQ(Cards().back(), "4000001: LV 1 斬擊 大劍 0");
}

}  // namespace
