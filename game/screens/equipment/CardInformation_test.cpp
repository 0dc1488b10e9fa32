/*
 * Drives the card detail dialog through a bench with a server stand and one client, and checks
 * what a player would see. The fixture gives three cards with known experience and limits before
 * the client enters, and the tests derive levels, caps and values from those numbers. Calls that
 * touch the client's objects go through bench.On, and bench.Seconds lets time pass before the
 * screen is read. The tests cover the drawn details, the rule for the enhance button, the preview
 * with materials, and the lock with its replies.
 */
#include "game/screens/equipment/CardInformation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/tables/CardData.h"
#include "game/screens/equipment/UISelector.h"
#include "game/server/ServerAPI.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/FighterPacks.h"
#include "game/testing/ScreenBench.h"
#include "platform/core/Base64.h"
#include "platform/core/Files.h"

namespace {

using Page = UISelector::PageType;
using Forced = GameServer::ForcedReply;
using Shown = std::vector<std::pair<std::string, std::string>>;

// The colour expected for a passive that the card's level has not opened yet.
constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};

std::vector<platform::AssetPackContents> CardArt() {
    return {FighterPacks::Pack("texture_card", {}, {FighterPacks::Picture("CARD_IMG_0001")})};
}

// A trainee at level 2 with one limit break, a bard at level 1 and a keeper past its curve's end.
class CardDetailTest : public ::testing::Test {
protected:
    CardDetailTest() : bench(1, CardArt()) {
        uid = bench.SignIn(0, "Tester");
        auto& s = bench.stand;
        // Cards from the sign-in would upset the counts and the use of front() further down, so
        // the player starts with none.
        EXPECT_TRUE(s.ClearStuff(uid));
        // The fields are card id, experience and limit. Level 1 takes 50 experience, so 60 leaves
        // the trainee 10 into level 2.
        trainee = s.GiveCard(uid, {3000001, 60, 1}).value();
        bard = s.GiveCard(uid, {3000002, 0, 0}).value();
        keeper = s.GiveCard(uid, {3000003, 5000, 0}).value();
        // Entered after the gifts, so the client starts with these cards. Cards given later have
        // to be fetched, as the preview test does.
        EXPECT_TRUE(bench.EnterRoom(0));
    }

    static constexpr const char* kDialog = "UI Root/Windows/CardInformation(Clone)";
    static constexpr const char* kCard = "UI Root/Windows/CardInformation(Clone)/CardTrans/CardObject(Clone)";

    // Reads the dump of the screen and not the label, so a part that is not visible gives
    // "(hidden)" even when its label holds text.
    std::string Text(const std::string& below, const char* under = kCard) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(std::string(under) + "/" + below);
        return entry ? entry->text : "(hidden)";
    }
    void ExpectShown(const Shown& shown, const char* under = kCard) {
        for (const auto& [part, text] : shown)
            EXPECT_EQ(Text(part, under), text) << part;
    }
    // Null until the dialog has first been opened. Later opens fill the same dialog, so a test can
    // keep this pointer.
    CardInformation* Dialog() {
        return bench.On(0, [] {
            platform::SceneObject* o = platform::Scenes().Find(kDialog);
            return o ? o->GetComponent<CardInformation>() : nullptr;
        });
    }
    void OpenByUuid(const std::string& uuid, bool controllable) {
        bench.On(0, [&] { LobbyMode::instance()->OpenCardInformation(uuid, controllable, nullptr); });
        // Lets the pop-up that Open starts run out before anything is read.
        bench.Seconds(0.3);
    }
    // The marks' sprites in grid order, "-" for a hidden one.
    std::vector<std::string> Marks(CardObject* view) {
        return bench.On(0, [&] {
            std::vector<std::string> out;
            for (const auto& mark : view->limitList)
                out.push_back(mark->ActiveSelf() ? mark->GetComponent<platform::AtlasImage>()->SpriteName() : "-");
            return out;
        });
    }
    platform::Color ColorOf(const platform::Handle<platform::TextLabel>& label) {
        return bench.On(0, [&] { return label->GetColor(); });
    }

    ScreenBench bench;
    std::string uid, trainee, bard, keeper;
};

TEST_F(CardDetailTest, ALongPressOpensTheCardWithItsLevelMarksValuesAndPassives) {
    UISelector* list = bench.Place<UISelector>(0, "StuffList");
    ASSERT_NE(list, nullptr);
    bench.On(0, [&] { list->Open(Page::CardOverview, 0, 0, nullptr); });
    bench.Seconds(0.5);
    // Each list cell is found by its card's uuid as the last part of the path.
    bench.LongPress(0, bench.PathOf(list->Object()) + "/Scroll/Grid/" + bard);
    bench.Seconds(0.3);
    CardInformation* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cardUID, bard);
    // Level 1 of 30, nothing into the level (60 + 60 × 0.02); passive 1 opens at level 1, passive 2 at 30.
    ExpectShown({{"Name", "吟遊詩人"}, {"Info", "四處吟唱的詩人"}, {"Level", "1"}, {"MaxLevel", "30"}, {"Exp", "0/50"},
                 {"Limit", "+0"}, {"Values/BetaPower", "20"}, {"Values/GammaPower", "61"}, {"Values/GammaResist", "30"},
                 {"Passives/Passive1/Name", "詩心"}, {"Passives/Passive1/Desc", "歌唱效果提升"},
                 {"Passives/Passive2/Name", "鬥志（30級開放）"}, {"Passives/Passive3/Name", "(hidden)"},
                 {"NonePassive", "(hidden)"}});
    CardObject* view = dialog->cardObj.Get();
    ASSERT_NE(view, nullptr);
    // The bard was given limit 0, so all five marks show but none is broken.
    EXPECT_EQ(Marks(view), std::vector<std::string>(5, "limit_unbreak"));
    // At level 1 the first passive is open and white, while the second waits for level 30 and is
    // grey.
    EXPECT_EQ(ColorOf(view->passiveSkillNameLabel[0]), platform::Color::White());
    EXPECT_EQ(ColorOf(view->passiveSkillDescLabel[1]), kGrey);
    // Setup places the view one above the dialog's panel, which therefore stands at 30.
    EXPECT_EQ(bench.On(0, [&] { return view->panel->Depth(); }), 31);
    EXPECT_EQ(Text("Controls/LockButton/Off/Mark", kDialog), "未鎖定");

    // Through the router by uuid: a card with fewer marks hides the others; 30 + 30 × 0.04 at level 2.
    OpenByUuid(trainee, false);
    ExpectShown({{"Name", "見習劍士"}, {"Level", "2"}, {"MaxLevel", "25"}, {"Exp", "10/100"}, {"Limit", "+1"},
                 {"Values/AlphaPower", "31"}, {"Values/AlphaResist", "10"},
                 {"Passives/Passive1/Name", "鬥志（10級開放）"}, {"Passives/Passive2/Name", "(hidden)"}});
    // One limit break gives one broken mark, two more are still possible, and the last two of the
    // five places are unused.
    EXPECT_EQ(Marks(view), (std::vector<std::string>{"limit_break", "limit_unbreak", "limit_unbreak", "-", "-"}));
    // 10 of the 100 experience that level 2 needs.
    EXPECT_FLOAT_EQ(bench.On(0, [&] { return view->expProgressBar->Value(); }), 0.1f);
    EXPECT_NE(bench.On(0, [&] { return view->cardTex->MainTexture(); }), nullptr);
    EXPECT_EQ(bench.On(0, [&] { return view->rareSprite->SpriteName(); }), "rare_1");
    // Read-only: the enhance button and the lock are hidden.
    EXPECT_EQ(Text("Controls/EnhanceButton/Label", kDialog), "(hidden)");
    EXPECT_EQ(Text("Controls/LockButton/Label", kDialog), "(hidden)");

    // Past the curve's end: 0/0 and an empty bar; no passive at all.
    OpenByUuid(keeper, true);
    ExpectShown({{"Level", "3"}, {"Exp", "0/0"}, {"NonePassive", "無被動技能"}, {"Passives/Passive1/Name", "(hidden)"}});
    // With 0/0 there is nothing to divide, so the bar has to fall back to 0 and not keep the
    // trainee's 0.1.
    EXPECT_FLOAT_EQ(bench.On(0, [&] { return view->expProgressBar->Value(); }), 0.0f);
    EXPECT_EQ(Text("Controls/EnhanceButton/Label", kDialog), "強化");

    // A uuid that matches no card keeps what was shown and the kept uuid.
    OpenByUuid("no-such-card", true);
    // Setup replaces cardUID only when it gets a card.
    EXPECT_EQ(dialog->cardUID, keeper);
    EXPECT_EQ(Text("Level"), "3");

    // The enhance button opens the enhancement on the shown card; closing it fills the detail again.
    OpenByUuid(keeper, true);
    ASSERT_NE(bench.Tap(0, std::string(kDialog) + "/Controls/EnhanceButton"), nullptr);
    bench.Seconds(0.3);
    // The handle is filled on the first tap of the enhance button, so this shows that the window
    // was really made.
    ASSERT_TRUE(dialog->cardEnhance);
    EXPECT_EQ(bench.On(0, [] { return CardEnhance::currentCardUID(); }), keeper);
    ASSERT_NE(bench.Tap(0, std::string(kDialog) + "/CardEnhance(Clone)/Main/CloseButton"), nullptr);
    bench.Seconds(0.3);
    EXPECT_EQ(Text("Level"), "3");
    int closed = 0;
    // The dialog was opened with no callback, so one is set directly. It counts its calls, to show
    // that Close runs it exactly once.
    bench.On(0, [&] { dialog->closeCallback = [&](CardInformation*) { ++closed; }; });
    ASSERT_NE(bench.Tap(0, std::string(kDialog) + "/CloseButton"), nullptr);
    EXPECT_EQ(closed, 1);
    // Close switches the whole dialog off, so its labels leave the screen.
    EXPECT_EQ(Text("Name"), "(hidden)");
}

TEST_F(CardDetailTest, TheEnhanceButtonIsBoundByTheFullLimitNotThePresentOne) {
    // Two rows of low caps beside the fixture's: one that a limit break can still raise, one that it cannot.
    bench.On(0, [&] {
        // Starts from the fixture's own rows and hands the whole list back, so the trainee's row
        // stays available to the first case.
        auto rows = platform::ParseJson(
            platform::files::ReadText(ScreenBench::Fixtures() / "masterdata/Card.json").value()).value();
        platform::Json low = rows[1];
        low["id"] = 3000008;
        low["baseLevel"] = 2;
        low["maxLimit"] = 1;
        rows.push_back(low);
        // The row is reused after being added, so it keeps baseLevel 2 and differs from the one
        // before only in id and maxLimit.
        low["id"] = 3000009;
        low["maxLimit"] = 0;
        rows.push_back(low);
        ASSERT_TRUE(CardData::GetInstance().SetCardDataInfo(rows.dump()));
    });
    struct Case {
        int id;
        bool enabled;
    };
    // All three cards are at level 2 with no limit break. The low rows are both at their present
    // cap of 2, so a rule based on the present limit would disable both. The full limit allows 2 +
    // 5 × 1 = 7 for 3000008 but only 2 for 3000009.
    for (const Case c : {Case{3000001, true}, Case{3000008, true}, Case{3000009, false}}) {
        SCOPED_TRACE(c.id);
        ClientData::Card card;
        // No owned card has this uuid; the record form of the dialog draws it all the same.
        card.uuid = "record-" + std::to_string(c.id);
        card.id = c.id;
        card.SetExperience(60);
        bench.On(0, [&] { LobbyMode::instance()->OpenCardInformation(card, true, nullptr); });
        bench.Seconds(0.3);
        EXPECT_EQ(bench.On(0, [&] { return Dialog()->enhanceButton->IsEnabled(); }), c.enabled);
    }
    // The low rows' cap is level 2, reached at 60 experience.
    ExpectShown({{"Level", "2"}, {"MaxLevel", "2"}, {"Exp", "0/0"}});
}

TEST_F(CardDetailTest, ThePreviewAddsTheMaterialsAndAnimatesTheChangeOfAlphaPower) {
    const std::string fresh = bench.stand.GiveCard(uid, {3000001, 0, 0}).value();
    const std::string food1 = bench.stand.GiveCard(uid, {3000001, 0, 0}).value();
    const std::string food2 = bench.stand.GiveCard(uid, {3000001, 160, 2}).value();
    const std::string other = bench.stand.GiveCard(uid, {3000002, 0, 0}).value();
    // The four new cards exist only on the server until this request. The wait below ends at 7,
    // the fixture's three and these four.
    bench.On(0, [] { ServerAPI::GetUserData(std::vector<std::string>{"Card"}, false); });
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return ClientData::instance().card->size() == 7u; }); }));
    OpenByUuid(fresh, true);
    CardObject* view = Dialog()->cardObj.Get();
    bench.On(0, [&] {
        // Five calls leave three materials: the repeated food1 and the unknown uuid are ignored.
        for (const std::string& uuid : {food1, food1, food2, other, std::string("no-such-card")})
            view->AddMaterialCard(uuid);
        EXPECT_EQ(view->materialList.size(), 3u);
        view->RemoveMaterialCard(other);
        // Taking out a card that is no longer in the list changes nothing, so two materials
        // remain.
        view->RemoveMaterialCard(other);
        ASSERT_EQ(view->materialList.size(), 2u);
        view->CalculateNewCardData();
        // Both are the target's card: limits 0 and 2 give 1 + 3; experience 50 × level 1 + 50 × level 3.
        ASSERT_TRUE(view->newCardData);
        EXPECT_EQ(view->newCardData->GetLimit(), 4);
        EXPECT_EQ(view->newCardData->GetExperience(), 200);
        // 200 experience covers the 50 of level 1 and the 100 of level 2, which puts the card in
        // level 3.
        EXPECT_EQ(view->newCardData->level(), 3);
        // The preview is a separate record, so the card itself keeps its 0 experience.
        EXPECT_EQ(view->originCardData->GetExperience(), 0);
        view->UpdateChageCardData();
    });
    // The shown card stays drawn; the new value and the signed difference fade in group by group.
    ExpectShown({{"Level", "1"}, {"Values/AlphaPower", "30"}, {"Values/NewAlphaPower", "(hidden)"}});
    bench.On(0, [&] {
        // Read from the label itself, because the screen dump still counts it as hidden at this
        // point. Level 1 shows 30 and level 3 gives 31, hence the "+1".
        EXPECT_EQ(view->newAlphaPowerLabel->Text(), "31");
        EXPECT_EQ(view->alphaPowerAddLabel->Text(), "+1");
        EXPECT_TRUE(view->alphaPowerAddLabel->Object().ActiveSelf());
        const platform::Color add = view->alphaPowerAddLabel->GetColor();
        // Alpha is left out of the comparison because the fade is changing it.
        EXPECT_EQ(std::make_tuple(add.r, add.g, add.b), std::make_tuple(1.0f, 1.0f, 0.25f));
        EXPECT_EQ(view->playTween->tweenGroup, 1);
    });
    bench.Seconds(1.2);
    bench.On(0, [&] {
        // By now the animation has moved from group 1 to group 3: the difference is fully visible
        // and the new value has faded out again.
        EXPECT_EQ(view->playTween->tweenGroup, 3);
        EXPECT_FLOAT_EQ(view->alphaPowerAddLabel->Alpha(), 1.0f);
        EXPECT_FLOAT_EQ(view->newAlphaPowerLabel->Alpha(), 0.0f);
        EXPECT_EQ(view->alphaPowerAddLabel->Text(), "+1");
        // Drawing the preview itself; a new set-up forgets the materials.
        view->UpdateNewCardData();
    });
    // Each limit adds 5 levels to a base of 20, so limit 4 gives 40, just as the trainee's limit 1
    // gave 25.
    ExpectShown({{"Level", "3"}, {"Limit", "+4"}, {"MaxLevel", "40"}});
    bench.On(0, [&] {
        view->Setup(fresh, CardObject::kKeepDepth);
        EXPECT_TRUE(view->materialList.empty());
    });
}

TEST_F(CardDetailTest, TheLockFlipsTheCardOnlyWhenTheReplyNamesIt) {
    OpenByUuid(trainee, true);
    const std::string lock = std::string(kDialog) + "/Controls/LockButton";
    ASSERT_TRUE(bench.TapAndSettle(0, lock));
    EXPECT_EQ(Text("Controls/LockButton/On/Mark", kDialog), "已鎖定");
    // The lock has to reach both the server's record and the client's cache. The trainee was given
    // first, so it is the front card in both.
    EXPECT_TRUE(bench.stand.Player(uid).value().card->front().isLocked);
    EXPECT_TRUE(bench.On(0, [] { return ClientData::instance().card->front().isLocked; }));
    EXPECT_EQ(bench.BoxText(0), "(closed)");

    // A stale record of the locked card asks to lock it again: the reply omits it.
    ClientData::Card stale = bench.On(0, [] { return ClientData::instance().card->front(); });
    stale.isLocked = false;
    bench.On(0, [&] { LobbyMode::instance()->OpenCardInformation(stale, true, nullptr); });
    bench.Seconds(0.3);
    ASSERT_TRUE(bench.TapAndSettle(0, lock));
    // The reply names no card, so the shown record stays unlocked. An omission is not an error, so
    // no box opens either.
    EXPECT_EQ(Text("Controls/LockButton/Off/Mark", kDialog), "未鎖定");
    EXPECT_EQ(bench.BoxText(0), "(closed)");

    // A refusal shows the card's own caption with the server's text.
    OpenByUuid(trainee, true);
    // The output field carries its JSON as Base64, so the refusal is encoded before it is put into
    // the reply.
    bench.server.Force("LockStuffs", Forced::Content(R"({"output":")" +
                                                     platform::Base64Encode(R"({"errorCode":-2,"result":"busy"})") +
                                                     R"("})"));
    ASSERT_TRUE(bench.TapAndSettle(0, lock));
    EXPECT_EQ(bench.BoxText(0), "系統|卡片鎖定失敗\nbusy");
    // A refusal changes nothing, so the card still shows the lock from the first tap.
    EXPECT_EQ(Text("Controls/LockButton/On/Mark", kDialog), "已鎖定");
}

}  // namespace
