/*
 * Plays the upgrade windows through taps on client 0 and checks three sides of each step: the
 * texts on screen, the parameters sent and the server's record of the player. A case gives the
 * player belongings, calls Enter with an amount of gold, opens an information window and goes on
 * to the upgrade window from there. YesAndSettle answers the question box and steps until the
 * request was made and the busy overlay has gone. FixUpgradeDraws settles chance, while Force and
 * FailCalls make replies fail. CardEnhanceTest adds a set of cards, and the last case skips the
 * windows and calls ServerAPI directly.
 */
#include "game/screens/equipment/UpgradeWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/QualityValueData.h"
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/WeaponEnhance.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/FighterPacks.h"
#include "game/testing/ScreenBench.h"
#include "platform/core/Base64.h"
#include "platform/core/Files.h"

namespace {

using Forced = GameServer::ForcedReply;
using Lines = std::vector<std::string>;

// Handed to the bench in the fixture's constructor, so the packs are in place before the player
// signs in.
std::vector<platform::AssetPackContents> Packs() {
    return {FighterPacks::Pack("weapon", {}, {FighterPacks::Template("BLADE_001", R"({"name": "BLADE_001"})")}),
            FighterPacks::Pack("texture_card", {}, {FighterPacks::Picture("CARD_IMG_0001")})};
}

// Builds a reply as the server sends it: an outer object whose "output" is the Base64 of an inner
// one. The errorCode of -1 makes ReadReply treat it as refused, and `result` becomes the second
// line of the box, or no line when empty. The text is pasted into JSON unescaped, so it must not
// contain quotes or backslashes.
Forced Refused(const std::string& result) {
    return Forced::Content(R"({"output":")" + platform::Base64Encode(R"({"errorCode":-1,"result":")" + result + R"("})") +
                           R"("})");
}

constexpr const char* kWeaponInfo = "UI Root/Windows/WeaponInformation(Clone)";
constexpr const char* kArmorInfo = "UI Root/Windows/ArmorInformation(Clone)";
constexpr const char* kCardInfo = "UI Root/Windows/CardInformation(Clone)";
// An upgrade window is a child of the information window that opened it, so its path continues
// that window's path.
const std::string kWeaponEnhance = std::string(kWeaponInfo) + "/WeaponEnhanceConfirm(Clone)";
const std::string kArmorEnhance = std::string(kArmorInfo) + "/ArmorEnhanceConfirm(Clone)";
const std::string kWeaponQuality = std::string(kWeaponInfo) + "/WeaponQualityUp(Clone)";
const std::string kArmorQuality = std::string(kArmorInfo) + "/ArmorQualityUp(Clone)";
const std::string kCardEnhance = std::string(kCardInfo) + "/CardEnhance(Clone)";

// The signed-in player in the room, with the stuff each case gives it first.
class UpgradeWindowsTest : public ::testing::Test {
protected:
    UpgradeWindowsTest() : bench(1, Packs()) {
        uid = bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.stand.ClearStuff(uid));
    }
    // The gold is set before entering so that the client's cache starts with the same amount.
    // Setting it on bench.stand later changes the server alone, which the case with too little
    // gold on the server relies on.
    void Enter(int gold) {
        EXPECT_TRUE(bench.stand.SetGold(uid, gold));
        ASSERT_TRUE(bench.EnterRoom(0));
    }

    // A path that does not exist gives the same "(hidden)" as a part that is switched off.
    std::string Text(const std::string& path) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(path);
        return entry ? entry->text : "(hidden)";
    }
    void ExpectTexts(const std::string& under, const std::vector<std::pair<std::string, std::string>>& shown) {
        for (const auto& [part, text] : shown)
            EXPECT_EQ(Text(under + "/" + part), text) << part;
    }
    // The half second lets a window or box opened by the tap appear before the next line looks for
    // it.
    void Tap(const std::string& path) {
        ASSERT_NE(bench.Tap(0, path), nullptr) << path;
        bench.Seconds(0.5);
    }
    // Takes a pointer to a member of MsgBoxPanel, so the Yes, No and Cancel buttons share one
    // lookup.
    std::string BoxButton(platform::Handle<platform::SceneObject> MsgBoxPanel::*button) {
        return bench.On(0, [&] { return bench.PathOf(*(LobbyMode::instance()->msgBoxPanel.Get()->*button)); });
    }
    // Both must hold: no request counts as busy any more, and the loading panel itself is off the
    // screen.
    bool OverlayGone() {
        return bench.BusyCount(0) == 0 && bench.On(0, [] {
                   LoadingPanel* busy = LobbyMode::instance()->loadingPanel.Get();
                   return !busy->Object().ActiveInHierarchy();
               });
    }
    // Taps the box's Yes, then steps until the function has been called and the overlay has gone; answers
    // which of the watched texts showed on the way (tips go away on their own).
    std::set<std::string> YesAndSettle(const std::string& function, const Lines& watch = {}) {
        // A tip of an earlier step goes first.
        EXPECT_TRUE(bench.StepUntil([&] {
            // Without this wait, a success tip left over from the previous step would be taken for
            // the result of this one. With nothing to watch, none_of is true at once.
            const platform::UIScreenDump screen = bench.Screen(0);
            return std::none_of(watch.begin(), watch.end(), [&](const std::string& t) { return screen.ShowsText(t); });
        }));
        // Read before the tap, so that a request sent at once by the tap still counts as new.
        const int before = bench.server.CallCount(function);
        const std::string yes = BoxButton(&MsgBoxPanel::YesButton);
        EXPECT_NE(bench.Tap(0, yes), nullptr);
        std::set<std::string> seen;
        EXPECT_TRUE(bench.StepUntil([&] {
            // The screen is read on every step, because a tip may have gone by the time the
            // request settles. Since the opposite tip is watched as well, comparing the set with
            // one text also proves that the other never showed.
            const platform::UIScreenDump screen = bench.Screen(0);
            for (const std::string& text : watch)
                if (screen.ShowsText(text)) seen.insert(text);
            // The call count is needed because the overlay is also gone before the request starts.
            // Without it the wait could end right after the tap.
            return bench.server.CallCount(function) > before && OverlayGone();
        }));
        // Gives a box or a redraw that follows the overlay time to appear before the caller reads
        // the screen.
        bench.Seconds(0.2);
        return seen;
    }
    // For boxes with a single button, such as the failure notices; that button is the box's Cancel
    // button.
    void CloseBox() {
        Tap(BoxButton(&MsgBoxPanel::CancelButton));
        EXPECT_EQ(bench.BoxText(0), "(closed)");
    }
    platform::Json LastParam(const std::string& function) {
        // Later calls overwrite earlier ones, so the newest call's parameters remain. It stays
        // null when the function was never called.
        platform::Json param;
        for (const auto& call : bench.server.Calls())
            if (call.function == function) param = call.Param();
        return param;
    }
    APIData::UserDataResponse Server() { return bench.stand.Player(uid).value(); }
    // Looks through the weapons, then the armour, and returns null when the uuid is in neither.
    // The pointer leads to `kept_`, so it stays good only until the next call.
    const ClientDataRecords::OwnedEquipment* ServerPiece(const APIData::UserDataResponse& p, const std::string& uuid) {
        for (const auto& w : p.weapon.value_or(std::vector<ClientDataRecords::Weapon>{}))
            if (w.uuid == uuid) {
                // Copied because value_or makes a temporary list that dies with the loop, so a
                // pointer into it would dangle. Only the OwnedEquipment part is kept, which is
                // enough for quality and enhancement.
                kept_ = w;
                return &kept_;
            }
        for (const auto& a : p.armor.value_or(std::vector<ClientDataRecords::Armor>{}))
            if (a.uuid == uuid) {
                kept_ = a;
                return &kept_;
            }
        return nullptr;
    }
    // Gives 0 both for an item with no entry and for an entry with amount 0.
    int ServerItem(int id) {
        for (const auto& item : Server().item.value_or(std::vector<ClientDataRecords::Item>{}))
            if (item.id == id) return item.amount;
        return 0;
    }
    int ServerGold() { return Server().currency->gold; }
    // One entry per star in list order, "-" standing for a star that is switched off.
    std::vector<std::string> Sprites(const std::vector<platform::Handle<platform::SceneObject>>& stars) {
        return bench.On(0, [&] {
            std::vector<std::string> out;
            for (const auto& star : stars)
                out.push_back(star->ActiveSelf() ? star->GetComponent<platform::AtlasImage>()->SpriteName() : "-");
            return out;
        });
    }

    ScreenBench bench;
    std::string uid;
    ClientDataRecords::OwnedEquipment kept_;
};

TEST_F(UpgradeWindowsTest, EnhancementStepsTakeOrFailByTheServersDrawAndTheWindowRedrawsOneLevelOn) {
    // The numbers are id, quality and enhancement. The blade starts at +1, which is why the window
    // opens with "+1" against "+2".
    const std::string blade = bench.stand.GiveWeapon(uid, {1000001, 2, 1}).value();
    ASSERT_TRUE(bench.stand.SetItem(uid, 10000004, 3));
    Enter(1000);
    bench.On(0, [&] { LobbyMode::instance()->OpenWeaponInformation(blade, true, nullptr); });
    bench.Seconds(0.3);
    Tap(std::string(kWeaponInfo) + "/Controls/EnhanceButton");
    ExpectTexts(kWeaponEnhance, {{"Main/Origin/Name", "鐵大劍 +1"}, {"Main/Next/Name", "鐵大劍 +2"},
                                 {"Main/NeedGold", "200"}, {"Main/Material/Name", "武器強化石"},
                                 {"Main/Material/Amount", "3"}, {"Main/RequireAmount", "需要 1 個"}});

    // Enhancement 1 takes on half of the draws (material 20 against a need of 40).
    Tap(kWeaponEnhance + "/Main/EnhanceButton");
    EXPECT_EQ(bench.BoxText(0), "武器強化|確定要強化這把武器嗎？");
    // A draw takes when it is below the success rate: 49 is below 50. These are the values closest
    // to the border, as 25 against a rate of 25 fails further down.
    bench.stand.FixUpgradeDraws({49});
    EXPECT_EQ(YesAndSettle("UpgradeEquipment", {"強化成功", "強化失敗"}), (std::set<std::string>{"強化成功"}));
    const platform::Json sent = LastParam("UpgradeEquipment");
    EXPECT_EQ(sent["upgradeType"], "enhancement");
    EXPECT_EQ(sent["targetUuid"], blade);
    // Unlike a quality step, an enhancement names no materials. The server takes the stone itself,
    // and the refreshed window shows 2 of the 3 left.
    EXPECT_FALSE(sent.contains("materials"));
    ExpectTexts(kWeaponEnhance, {{"Main/Origin/Name", "鐵大劍 +2"}, {"Main/Next/Name", "鐵大劍 +3"},
                                 {"Main/NeedGold", "400"}, {"Main/Material/Amount", "2"}});
    EXPECT_EQ(ServerPiece(Server(), blade)->enhancement, 2);
    // 1000 less the 200 shown as needed before the step.
    EXPECT_EQ(ServerGold(), 800);

    // Enhancement 2 takes on a quarter: a failed step still pays, and the negative tip shows.
    Tap(kWeaponEnhance + "/Main/EnhanceButton");
    bench.stand.FixUpgradeDraws({25});
    EXPECT_EQ(YesAndSettle("UpgradeEquipment", {"強化成功", "強化失敗"}), (std::set<std::string>{"強化失敗"}));
    ExpectTexts(kWeaponEnhance, {{"Main/Origin/Name", "鐵大劍 +2"}, {"Main/NeedGold", "400"}, {"Main/Material/Amount", "1"}});
    // The failed step costs the 400 shown for this level, 800 - 400, and a stone, while the blade
    // stays at +2.
    EXPECT_EQ(ServerGold(), 400);
    EXPECT_EQ(bench.BoxText(0), "(closed)");

    // No closes the question and sends nothing.
    const int sentSoFar = bench.server.CallCount("UpgradeEquipment");
    Tap(kWeaponEnhance + "/Main/EnhanceButton");
    Tap(BoxButton(&MsgBoxPanel::NoButton));
    EXPECT_EQ(bench.server.CallCount("UpgradeEquipment"), sentSoFar);

    // Closing draws the detail again from the refreshed cache.
    Tap(kWeaponEnhance + "/Main/CloseButton");
    EXPECT_EQ(Text(kWeaponEnhance + "/Main/Origin/Name"), "(hidden)");
    EXPECT_EQ(Text(std::string(kWeaponInfo) + "/Name"), "鐵大劍 +2");
}

TEST_F(UpgradeWindowsTest, EnhancementFailuresShowTheirBoxesChangeNothingAndCloseTheOverlay) {
    // Boots without any stone for the failures, and below a weapon already at +3, the last level
    // with a cost.
    const std::string boots = bench.stand.GiveArmor(uid, {2000105, 0, 0}).value();
    const std::string top = bench.stand.GiveWeapon(uid, {1000001, 0, 3}).value();
    Enter(1000);
    bench.On(0, [&] { LobbyMode::instance()->OpenArmorInformation(boots, true, nullptr); });
    bench.Seconds(0.3);
    Tap(std::string(kArmorInfo) + "/Controls/EnhanceButton");
    // Without the material the cell shows 0 of it, and the request may still go.
    ExpectTexts(kArmorEnhance, {{"Main/Origin/Name", "旅人靴"}, {"Main/Next/Name", "旅人靴 +1"},
                                {"Main/NeedGold", "50"}, {"Main/Material/Name", "防具強化石"},
                                {"Main/Material/Amount", "0"}});
    // `arrange` prepares the server just before the button is tapped, and `box` is the whole
    // notice as title, bar and text. The first case arranges nothing: the missing stone alone
    // makes the server refuse.
    struct Failure {
        const char* what;
        std::function<void()> arrange;
        std::string box;
    };
    const Failure failures[] = {
        {"refused by the server", [] {}, "系統|防具強化失敗\nno enhancement material"},
        {"no reply", [&] { bench.server.Force("UpgradeEquipment", Forced::HttpStatus(500)); }, "系統|連線失敗\n請稍後再試"},
        {"empty", [&] { bench.server.Force("UpgradeEquipment", Forced::Content(R"({"output":""})")); }, "系統|伺服器沒有回應"},
        {"unreadable", [&] { bench.server.Force("UpgradeEquipment", Forced::Content(R"({"output":"bnVsbA=="})")); },
         "系統|防具強化失敗"},
        {"refused without a text", [&] { bench.server.Force("UpgradeEquipment", Refused("")); }, "系統|防具強化失敗"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // The forced reply has to be in place before Yes, since that is when the request goes out.
        f.arrange();
        Tap(kArmorEnhance + "/Main/EnhanceButton");
        EXPECT_EQ(bench.BoxText(0), "防具強化|確定要強化這件防具嗎？");
        // No texts are watched, so this only presses Yes and waits. Forced replies count as calls
        // too, so the wait ends for them as well.
        YesAndSettle("UpgradeEquipment");
        EXPECT_EQ(bench.BoxText(0), f.box);
        EXPECT_EQ(Text(kArmorEnhance + "/Main/Origin/Name"), "旅人靴");
        CloseBox();
    }
    // Checked after the whole row of failures: not one of them raised the boots or took gold.
    EXPECT_EQ(ServerPiece(Server(), boots)->enhancement, 0);
    EXPECT_EQ(ServerGold(), 1000);

    // At the top of the table: no cost entry, and the server refuses.
    Tap(kArmorEnhance + "/Main/CloseButton");
    bench.On(0, [&] { LobbyMode::instance()->OpenWeaponInformation(top, true, nullptr); });
    bench.Seconds(0.3);
    Tap(std::string(kWeaponInfo) + "/Controls/EnhanceButton");
    // With no cost entry the price reads 0, yet the button still sends; the refusal comes from the
    // server.
    ExpectTexts(kWeaponEnhance, {{"Main/Origin/Name", "鐵大劍 +3"}, {"Main/NeedGold", "0"}});
    Tap(kWeaponEnhance + "/Main/EnhanceButton");
    YesAndSettle("UpgradeEquipment");
    EXPECT_EQ(bench.BoxText(0), "系統|武器強化失敗\nno further enhancement");
    CloseBox();
    Tap(kWeaponEnhance + "/Main/CloseButton");
    Tap(std::string(kWeaponInfo) + "/CloseButton");

    // A step that took but whose refresh fails keeps the drawing; the refresh's own box shows (its button
    // leads to the title, so the case ends here).
    bench.On(0, [&] { LobbyMode::instance()->OpenArmorInformation(boots, true, nullptr); });
    bench.Seconds(0.3);
    Tap(std::string(kArmorInfo) + "/Controls/EnhanceButton");
    // Given to the server after entering, so the client has not been told of the stone. The window
    // sends the request regardless of its own count.
    ASSERT_TRUE(bench.stand.SetItem(uid, 10000005, 1));
    // Only the next GetUserData call fails, which is the refresh after the upgrade. The upgrade
    // request itself goes through.
    ASSERT_TRUE(bench.stand.FailCalls("GetUserData", 1));
    Tap(kArmorEnhance + "/Main/EnhanceButton");
    YesAndSettle("UpgradeEquipment");
    // The server now has the boots at +1 while the window still shows the old name, because
    // RefreshThenClose skips its callback when the refresh fails. The overlay must be closed on
    // that road too.
    EXPECT_NE(bench.BoxText(0), "(closed)");
    EXPECT_EQ(Text(kArmorEnhance + "/Main/Origin/Name"), "旅人靴");
    EXPECT_EQ(ServerPiece(Server(), boots)->enhancement, 1);
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(UpgradeWindowsTest, QualitySlotsCountTheirMaterialsAndTheStepReopensTheWindowEmpty) {
    const std::string blade = bench.stand.GiveWeapon(uid, {1000001, 2, 0}).value();
    ASSERT_TRUE(bench.stand.SetItem(uid, 10000001, 3));
    ASSERT_TRUE(bench.stand.SetItem(uid, 10000002, 5));
    Enter(1000);
    bench.On(0, [&] { LobbyMode::instance()->OpenWeaponInformation(blade, true, nullptr); });
    bench.Seconds(0.3);
    Tap(std::string(kWeaponInfo) + "/Controls/QualityUpButton");
    WeaponQualityUp* window = bench.On(0, [&] {
        platform::SceneObject* o = platform::Scenes().Find(kWeaponQuality);
        return o ? o->GetComponent<WeaponQualityUp>() : nullptr;
    });
    ASSERT_NE(window, nullptr);
    // The count comes from the slots linked in the template.
    EXPECT_EQ(window->maxMaterialAmount, 4);
    EXPECT_EQ(Sprites(window->qualityObjectList),
              (Lines{"quality_star", "quality_star", "quality_star_none", "quality_star_none", "quality_star_none"}));
    bench.On(0, [&] {
        EXPECT_TRUE(window->newQualityTrans->ActiveSelf());
        // Two stars are lit at quality 2, so the marker belongs on index 2, the first unlit star.
        EXPECT_EQ(window->newQualityTrans->GetTransform().LocalPosition(),
                  window->qualityObjectList[2]->GetTransform().LocalPosition());
        ASSERT_TRUE(window->targetModelViewer);
        // The target's picture must be the image of the window's own model viewer.
        EXPECT_EQ(window->targetModelViewerTex->RenderImage(), window->targetModelViewer->RenderImage());
    });
    // The target is drawn at the next quality: 120 + 120 × 0.3.
    ExpectTexts(kWeaponQuality, {{"Main/Target/Stats/AtkAlpha", "156"}, {"Main/NeedGold", "400"},
                                 {"Main/SuccessRate", "0%"}});

    const std::string backpack = kWeaponQuality + "/BackpackPanel(Clone)";
    // Tapping a slot opens the backpack for it, and tapping a cell both chooses and closes, so no
    // close button is needed here.
    auto pick = [&](int slot, const std::string& item) {
        Tap(kWeaponQuality + "/Main/Slots/Slot" + std::to_string(slot));
        Tap(backpack + "/Main/Selector/Scroll/Grid/" + item);
    };
    // Opens the backpack to read its cells and leaves by the close button, so nothing is chosen.
    // The cells have to be read before it closes.
    auto page = [&](int slot) {
        Tap(kWeaponQuality + "/Main/Slots/Slot" + std::to_string(slot));
        UISelector* list = bench.On(0, [&] { return window->selector->selector.Get(); });
        Lines cells = bench.Cells(0, list);
        Tap(backpack + "/Main/CloseButton");
        return cells;
    };
    // `rate` is the success rate after the pick, and `materialPage` lists the cells the backpack
    // then offers, with the amounts still free.
    struct Step {
        const char* what;
        int slot;
        std::string item;
        std::string rate;
        Lines materialPage;
    };
    // Need 40 at quality 2; "高級強化石" is worth 30 and "強化石" 10.
    const Step steps[] = {
        {"one rich stone", 0, "10000002", "75%", {"-1:", "10000002: 高級強化石 4", "10000001: 強化石 3"}},
        {"two rich stones, clamped", 1, "10000002", "100%", {"-1:", "10000002: 高級強化石 3", "10000001: 強化石 3"}},
        {"the first slot refilled gives its stone back", 0, "10000001", "100%",
         {"-1:", "10000002: 高級強化石 4", "10000001: 強化石 2"}},
        {"the empty cell empties the slot", 1, "-1", "25%", {"-1:", "10000002: 高級強化石 5", "10000001: 強化石 2"}},
    };
    // The steps build on each other, so their order matters. The rates are 30/40 = 75%, 60/40 held
    // at 100%, (10 + 30)/40 = 100% and 10/40 = 25%. The amounts are what is owned less what sits
    // in the slots: of five rich stones 4, 3, 4 and then 5 remain free. Slot 3 stays empty
    // throughout, so looking through it disturbs no pick.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        pick(s.slot, s.item);
        EXPECT_EQ(Text(kWeaponQuality + "/Main/SuccessRate"), s.rate);
        EXPECT_EQ(page(3), s.materialPage);
    }
    EXPECT_EQ(Text(kWeaponQuality + "/Main/Slots/Slot0/Name"), "強化石");
    // Counts the picks by item id over the slots: the rich stone was taken out again and the plain
    // one is still in slot 0.
    EXPECT_EQ(bench.On(0, [] { return WeaponQualityUp::GetMaterialCount("10000002"); }), 0);
    EXPECT_EQ(bench.On(0, [] { return WeaponQualityUp::GetMaterialCount("10000001"); }), 1);

    // The information page compares the current quality with the next.
    Tap(kWeaponQuality + "/Main/InfoButton");
    // 144 is 120 + 120 × 0.2 at quality 2, against 156 at quality 3.
    ExpectTexts(kWeaponQuality, {{"Info/Origin/Stats/AtkAlpha", "144"}, {"Info/New/Stats/AtkAlpha", "156"}});

    // A failed step pays its gold and the stone, then the window opens again with empty slots.
    Tap(kWeaponQuality + "/Info/CloseInfoButton");
    // Going back to the main page keeps the pick, as the request below still carries the stone
    // from slot 0.
    bench.On(0, [&] { window->OpenMain(); });
    bench.Seconds(0.3);
    Tap(kWeaponQuality + "/Main/ConfirmButton");
    EXPECT_EQ(bench.BoxText(0), "品質提升|確定要提升這把武器的品質嗎？");
    // One plain stone gives a rate of 25%, and a draw of 25 is not below it, so the step fails.
    bench.stand.FixUpgradeDraws({25});
    EXPECT_EQ(YesAndSettle("UpgradeEquipment", {"品質提升成功", "品質提升失敗"}), (std::set<std::string>{"品質提升失敗"}));
    // Only filled slots are sent: one id, although the window has four slots.
    EXPECT_EQ(LastParam("UpgradeEquipment")["materials"], platform::Json::parse("[10000001]"));
    EXPECT_EQ(LastParam("UpgradeEquipment")["upgradeType"], "quality");
    EXPECT_EQ(ServerPiece(Server(), blade)->quality, 2);
    // One of the three stones is used up and 400 of the 1000 gold is paid, although the quality
    // stays at 2.
    EXPECT_EQ(ServerItem(10000001), 2);
    EXPECT_EQ(ServerGold(), 600);
    EXPECT_EQ(Text(kWeaponQuality + "/Main/SuccessRate"), "0%");
    EXPECT_EQ(Text(kWeaponQuality + "/Main/Slots/Slot0/Name"), "(hidden)");
    EXPECT_EQ(bench.On(0, [] { return WeaponQualityUp::GetMaterialCount("10000001"); }), 0);

    // The same stone in two slots is sent twice; at 100 % the step takes without a draw.
    pick(0, "10000002");
    // Two rich stones are worth 60 against a need of 40, so the rate is held at 100% and no draw
    // needs fixing.
    pick(1, "10000002");
    Tap(kWeaponQuality + "/Main/ConfirmButton");
    EXPECT_EQ(YesAndSettle("UpgradeEquipment", {"品質提升成功", "品質提升失敗"}), (std::set<std::string>{"品質提升成功"}));
    EXPECT_EQ(LastParam("UpgradeEquipment")["materials"], platform::Json::parse("[10000002,10000002]"));
    EXPECT_EQ(ServerPiece(Server(), blade)->quality, 3);
    EXPECT_EQ(Sprites(window->qualityObjectList),
              (Lines{"quality_star", "quality_star", "quality_star", "quality_star_none", "quality_star_none"}));
    // No quality row at 3 for this rarity.
    ExpectTexts(kWeaponQuality, {{"Main/NeedGold", "0"}, {"Main/SuccessRate", "0%"}});

    // A need of 0 or less gives no rate at all.
    bench.On(0, [&] {
        // A need of 0 cannot serve as a divisor. The rate must then read 0% even with a stone in
        // the slot, while the gold cost of the same row is still shown.
        ASSERT_TRUE(QualityValueData::GetInstance().SetQualityValueDataInfo(
            R"([{"rare": 1, "need": [{"quality": 3, "value": 0, "goldCost": 10}]}])"));
    });
    pick(0, "10000002");
    EXPECT_EQ(Text(kWeaponQuality + "/Main/SuccessRate"), "0%");
    EXPECT_EQ(Text(kWeaponQuality + "/Main/NeedGold"), "10");

    Tap(kWeaponQuality + "/Main/CloseButton");
    EXPECT_EQ(Text(kWeaponQuality + "/Main/NeedGold"), "(hidden)");
    // The detail below the closed window has been redrawn at quality 3, matching the value
    // promised as the target earlier.
    EXPECT_EQ(Text(std::string(kWeaponInfo) + "/Stats/AtkAlpha"), "156");
}

TEST_F(UpgradeWindowsTest, QualityStarsAtTheTopAndTheArmoursFailuresKeepTheSlots) {
    // Five stars is the highest quality: the hat at 4 has one step left and the cap at 5 has none.
    const std::string hat = bench.stand.GiveArmor(uid, {2000101, 4, 0}).value();
    const std::string cap = bench.stand.GiveArmor(uid, {2000102, 5, 0}).value();
    ASSERT_TRUE(bench.stand.SetItem(uid, 10000001, 2));
    Enter(1000);
    // Opens the page by calling the information window directly instead of tapping its button, and
    // returns the window for whichever piece was asked for.
    auto open = [&](const std::string& uuid) {
        bench.On(0, [&] {
            LobbyMode::instance()->OpenArmorInformation(uuid, true, nullptr);
            platform::Scenes().Find(kArmorInfo)->GetComponent<ArmorInformation>()->OpenQualityUpePage();
        });
        bench.Seconds(0.5);
        return bench.On(0, [&] { return platform::Scenes().Find(kArmorQuality)->GetComponent<ArmorQualityUp>(); });
    };
    // One step below the top the marker sits on the last star; at the top it is hidden.
    ArmorQualityUp* window = open(hat);
    EXPECT_EQ(Sprites(window->qualityObjectList),
              (Lines{"quality_star", "quality_star", "quality_star", "quality_star", "quality_star_none"}));
    bench.On(0, [&] {
        EXPECT_TRUE(window->newQualityTrans->ActiveSelf());
        // Index 4 is the last of the five stars, the one the hat would gain.
        EXPECT_EQ(window->newQualityTrans->GetTransform().LocalPosition(),
                  window->qualityObjectList[4]->GetTransform().LocalPosition());
    });
    Tap(kArmorQuality + "/Main/CloseButton");
    window = open(cap);
    EXPECT_EQ(Sprites(window->qualityObjectList), Lines(5, "quality_star"));
    EXPECT_FALSE(bench.On(0, [&] { return window->newQualityTrans->ActiveSelf(); }));
    Tap(kArmorQuality + "/Main/CloseButton");

    // With every slot empty the question is still asked and an empty list goes out.
    open(hat);
    Tap(kArmorQuality + "/Main/ConfirmButton");
    EXPECT_EQ(bench.BoxText(0), "品質提升|確定要提升這件防具的品質嗎？");
    YesAndSettle("UpgradeEquipment");
    // The key must be there and hold an empty array; a missing or null value would not compare
    // equal to it.
    EXPECT_EQ(LastParam("UpgradeEquipment")["materials"], platform::Json::array());
    EXPECT_EQ(bench.BoxText(0), "系統|防具品質提升失敗\nno quality step");
    CloseBox();

    // Failures keep the picks, so that the player may send again.
    Tap(kArmorQuality + "/Main/Slots/Slot2");
    Tap(kArmorQuality + "/BackpackPanel(Clone)/Main/Selector/Scroll/Grid/10000001");
    // Paired by index with `boxes` below, so the two lists must keep the same length and order.
    const std::pair<const char*, Forced> failures[] = {
        {"no reply", Forced::HttpStatus(500)},
        {"unreadable", Forced::Content(R"({"output":"bnVsbA=="})")},
        {"refused", Refused("busy")},
    };
    const std::string boxes[] = {"系統|連線失敗\n請稍後再試", "系統|防具品質提升失敗", "系統|防具品質提升失敗\nbusy"};
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(failures[i].first);
        bench.server.Force("UpgradeEquipment", failures[i].second);
        Tap(kArmorQuality + "/Main/ConfirmButton");
        YesAndSettle("UpgradeEquipment");
        EXPECT_EQ(bench.BoxText(0), boxes[i]);
        CloseBox();
        // Both the drawn slot and the count behind it must survive the failure, since the next
        // round sends the same pick without choosing again.
        EXPECT_EQ(Text(kArmorQuality + "/Main/Slots/Slot2/Name"), "強化石");
        EXPECT_EQ(bench.On(0, [] { return ArmorQualityUp::GetMaterialCount("10000001"); }), 1);
    }
    // Slots 0 and 1 were empty all along, so a stone in slot 2 is sent alone, with no placeholder
    // for the gaps.
    EXPECT_EQ(LastParam("UpgradeEquipment")["materials"], platform::Json::parse("[10000001]"));
}

// Cards: a bard to feed (rarity 3, level 1), a trainee at level 2, a keeper past its curve's end and four
// fresh trainees.
class CardEnhanceTest : public UpgradeWindowsTest {
protected:
    CardEnhanceTest() {
        auto& s = bench.stand;
        // The numbers for a card are id, experience and limit breaks. With its 60 experience the
        // trainee stands at level 2.
        bard = s.GiveCard(uid, {3000002, 0, 0}).value();
        trainee = s.GiveCard(uid, {3000001, 60, 1}).value();
        keeper = s.GiveCard(uid, {3000003, 5000, 0}).value();
        // Only the first of the four has a limit break, which lets a case tell the card itself
        // from the break it carries.
        for (int i = 0; i < 4; ++i)
            fresh.push_back(s.GiveCard(uid, {3000001, 0, i == 0 ? 1 : 0}).value());
    }
    // Leads through the card's information window and gives null when the enhancement window did
    // not open.
    CardEnhance* Open(const std::string& target) {
        bench.On(0, [&] { LobbyMode::instance()->OpenCardInformation(target, true, nullptr); });
        bench.Seconds(0.3);
        Tap(std::string(kCardInfo) + "/Controls/EnhanceButton");
        return bench.On(0, [&] {
            platform::SceneObject* o = platform::Scenes().Find(kCardEnhance);
            return o ? o->GetComponent<CardEnhance>() : nullptr;
        });
    }
    // Opens the backpack, taps the cards and confirms.
    void Choose(const Lines& cards) {
        Tap(kCardEnhance + "/Main/PickButton");
        for (const std::string& card : cards)
            Tap(kCardEnhance + "/BackpackPanel(Clone)/Main/Selector/Scroll/Grid/" + card);
        Tap(kCardEnhance + "/BackpackPanel(Clone)/Main/CloseButton");
    }
    bool Enabled(CardEnhance* window) { return bench.On(0, [&] { return window->confirmButton->IsEnabled(); }); }

    std::string bard, trainee, keeper;
    Lines fresh;
};

TEST_F(CardEnhanceTest, FeedingCardsShowsEveryChangeCostsGoldAndReopensOnTheTarget) {
    Enter(1000);
    CardEnhance* window = Open(bard);
    ASSERT_NE(window, nullptr);
    // The target is kept in a static of CardEnhance, so it can be checked without the window.
    EXPECT_EQ(bench.On(0, [] { return CardEnhance::currentCardUID(); }), bard);
    EXPECT_FALSE(Enabled(window));
    ExpectTexts(kCardEnhance, {{"Main/NeedGold", "0"}, {"Main/OriginLevel", "1"}, {"Main/AfterLevel", "1"}});

    // The backpack closes with "Confirm" and leaves the target out.
    Tap(kCardEnhance + "/Main/PickButton");
    EXPECT_EQ(Text(kCardEnhance + "/BackpackPanel(Clone)/Main/CloseButton/Label"), "確認");
    const Lines cells = bench.Cells(0, bench.On(0, [&] { return window->backpackPanel->selector.Get(); }));
    // The player owns seven cards, the bard, the trainee, the keeper and four fresh ones; leaving
    // out the target makes six.
    EXPECT_EQ(cells.size(), 6u);
    for (const std::string& cell : cells)
        EXPECT_EQ(cell.find(bard), std::string::npos) << cell;
    Tap(kCardEnhance + "/BackpackPanel(Clone)/Main/CloseButton");

    // 50 × 2 and 80 × 3 experience: level 3, past the curve; four values change.
    Choose({trainee, keeper});
    // The cost is cards × basic cost × target level × target rarity: 2 × 100 × 1 × 3 = 600. The
    // experience is 100 + 240 = 340.
    ExpectTexts(kCardEnhance, {{"Main/OriginLevel", "1"}, {"Main/AfterLevel", "3"}, {"Main/NeedGold", "600"},
                               {"Main/Materials/Mat0/Name", "見習劍士"}, {"Main/Materials/Mat1/Name", "守門人"},
                               {"Main/Materials/Mat2/Name", "(hidden)"},
                               {"Main/Result/Text", "經驗值+340\n\nβ攻擊 20 → 21\nγ攻擊 61 → 63\nβ抗性 20 → 21\n"
                                                    "γ抗性 30 → 31\n\n"}});
    EXPECT_TRUE(Enabled(window));
    // Past the end of the curve there is no next level to fill, so the bar stands at 0.
    EXPECT_FLOAT_EQ(bench.On(0, [&] { return window->expProgressBar->Value(); }), 0.0f);

    // Neither material reaches "RareWarningLevel" 3: the bare question.
    Tap(kCardEnhance + "/Main/ConfirmButton");
    EXPECT_EQ(bench.BoxText(0), "卡片強化|確定要強化這張卡片嗎？");
    EXPECT_EQ(YesAndSettle("EatCards", {"強化成功"}), (std::set<std::string>{"強化成功"}));
    const platform::Json sent = LastParam("EatCards");
    EXPECT_EQ(sent["targetCard"], bard);
    EXPECT_EQ(sent["eatCardList"], platform::Json({trainee, keeper}));
    const APIData::UserDataResponse world = Server();
    // 1000 - 600 gold, and below it five cards, because the two materials are gone from the seven.
    EXPECT_EQ(world.currency->gold, 400);
    ASSERT_TRUE(world.card);
    EXPECT_EQ(world.card->size(), 5u);
    for (const auto& card : *world.card)
        if (card.uuid == bard) {
            EXPECT_EQ(card.GetExperience(), 340);
        }
    // Open again on the same card with nothing chosen.
    EXPECT_TRUE(bench.On(0, [] { return CardEnhance::eatCardUIDs().empty(); }));
    // The window now starts from the level just reached, and the price is 0 again because no card
    // is chosen.
    ExpectTexts(kCardEnhance, {{"Main/OriginLevel", "3"}, {"Main/NeedGold", "0"}, {"Main/Materials/Mat0/Name", "(hidden)"}});
    EXPECT_FALSE(Enabled(window));

    Tap(kCardEnhance + "/Main/CloseButton");
    // The card in the information window below was redrawn from the refreshed data as well.
    EXPECT_EQ(Text(std::string(kCardInfo) + "/CardTrans/CardObject(Clone)/Level"), "3");
}

TEST_F(CardEnhanceTest, LimitsWarningsGoldAndFailures) {
    Enter(1000);
    CardEnhance* window = Open(trainee);
    ASSERT_NE(window, nullptr);

    // Five cells: a sixth card is ignored, and a chosen one can still be unchosen.
    Choose({fresh[0], fresh[1], fresh[2], fresh[3], bard, keeper});
    // The sixth tap, on the keeper, left no trace. The list keeps the order of the taps.
    EXPECT_EQ(bench.On(0, [] { return CardEnhance::eatCardUIDs(); }), (Lines{fresh[0], fresh[1], fresh[2], fresh[3], bard}));
    // These three are already chosen, so the taps remove them and leave the first fresh card and
    // the bard, still in their old order.
    Choose({fresh[1], fresh[2], fresh[3]});
    EXPECT_EQ(bench.On(0, [] { return CardEnhance::eatCardUIDs(); }), (Lines{fresh[0], bard}));
    // Table ids of the chosen cards, in the same order as their uids.
    EXPECT_EQ(bench.On(0, [&] { return window->eatCardIDs; }), (std::vector<int>{3000001, 3000002}));
    // A card of the target's id with one limit break adds two; the bard gives 120.
    ExpectTexts(kCardEnhance, {{"Main/Result/Text", "經驗值+170\n突破+2\n\n\n"}, {"Main/NeedGold", "400"},
                               {"Main/Materials/Mat1/Name", "吟遊詩人"}});

    // The bard's rarity reaches "RareWarningLevel": the warning comes before the question.
    Tap(kCardEnhance + "/Main/ConfirmButton");
    EXPECT_EQ(bench.BoxText(0), "卡片強化|素材中有三星以上的卡片！\n確定要強化這張卡片嗎？");
    // Answering No keeps the choice, which the failures below go on using.
    Tap(BoxButton(&MsgBoxPanel::NoButton));

    struct Failure {
        const char* what;
        std::function<void()> arrange;
        std::string box;
    };
    // The case with too little gold comes last because it changes the server for good, unlike a
    // forced reply. The client's cache still holds 1000, so its own check passes and the refusal
    // has to come from the server.
    const Failure failures[] = {
        {"no reply", [&] { bench.server.Force("EatCards", Forced::HttpStatus(500)); }, "系統|連線失敗\n請稍後再試"},
        {"empty", [&] { bench.server.Force("EatCards", Forced::Content(R"({"output":""})")); }, "系統|伺服器沒有回應"},
        {"unreadable", [&] { bench.server.Force("EatCards", Forced::Content(R"({"output":"bnVsbA=="})")); },
         "系統|卡片強化失敗"},
        {"too little gold on the server", [&] { ASSERT_TRUE(bench.stand.SetGold(uid, 100)); },
         "系統|卡片強化失敗\nnot enough gold"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        f.arrange();
        Tap(kCardEnhance + "/Main/ConfirmButton");
        YesAndSettle("EatCards");
        EXPECT_EQ(bench.BoxText(0), f.box);
        CloseBox();
        // A failure must leave both the choice and its price, 2 × 100 × 2 × 1 = 400, so the player
        // can send again.
        EXPECT_EQ(bench.On(0, [] { return CardEnhance::eatCardUIDs(); }), (Lines{fresh[0], bard}));
        EXPECT_EQ(Text(kCardEnhance + "/Main/NeedGold"), "400");
    }

    // The cache's gold below the cost: a notice, and nothing is sent.
    ASSERT_TRUE(bench.stand.SetGold(uid, 1000));
    // One less than the price of 400 and only in the cache, as the server has 1000. That shows the
    // notice comes from the client's own check.
    bench.On(0, [] { ClientData::instance().currency->gold = 399; });
    const int sent = bench.server.CallCount("EatCards");
    Tap(kCardEnhance + "/Main/ConfirmButton");
    EXPECT_EQ(bench.BoxText(0), "卡片強化|金幣不足，需要400金幣");
    CloseBox();
    EXPECT_EQ(bench.server.CallCount("EatCards"), sent);

    // A cost that would wrap in 32 bits is held at the largest one, which no purse passes.
    bench.On(0, [] {
        // One below the largest 32-bit value, so the price held at 2147483647 is still just too
        // high.
        ClientData::instance().currency->gold = 2147483646;
        std::string config = platform::files::ReadText(ScreenBench::Fixtures() / "masterdata/ConfigInt.json").value();
        const std::string from = R"("eatCardBasicGoldCost", "content": 100)";
        // Replaces the exact text in the table, so spacing and the value 100 must match the file.
        // When the text is not found, `find` gives npos and `replace` throws.
        config.replace(config.find(from), from.size(), R"("eatCardBasicGoldCost", "content": 1073741824)");
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(config));
    });
    // 2 × 2^30 × level 2 × rarity 1 is 2^32.
    bench.On(0, [&] { window->OpenMain(); });
    bench.Seconds(0.5);
    EXPECT_EQ(Text(kCardEnhance + "/Main/NeedGold"), "2147483647");
    Tap(kCardEnhance + "/Main/ConfirmButton");
    EXPECT_EQ(bench.BoxText(0), "卡片強化|金幣不足，需要2147483647金幣");
    CloseBox();
    EXPECT_EQ(bench.server.CallCount("EatCards"), sent);
    // The normal table and gold come back before the next step, which needs the price of 400 to
    // get past the client's check.
    bench.On(0, [] {
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
            platform::files::ReadText(ScreenBench::Fixtures() / "masterdata/ConfigInt.json").value()));
        ClientData::instance().currency->gold = 1000;
    });
    bench.On(0, [&] { window->OpenMain(); });
    bench.Seconds(0.5);

    // A feeding that took but whose refresh fails keeps the window as it was; the overlay is back at 0.
    ASSERT_TRUE(bench.stand.FailCalls("GetUserData", 1));
    Tap(kCardEnhance + "/Main/ConfirmButton");
    YesAndSettle("EatCards");
    // The refresh's own box; its button leads to the title.
    EXPECT_NE(bench.BoxText(0), "(closed)");
    EXPECT_EQ(bench.BusyCount(0), 0);
    // The choice is cleared only after a good refresh, so it is still there although the server
    // has already used those cards.
    EXPECT_EQ(bench.On(0, [] { return CardEnhance::eatCardUIDs(); }), (Lines{fresh[0], bard}));
    const APIData::UserDataResponse world = Server();
    for (const auto& card : *world.card)
        if (card.uuid == trainee) {
            // 60 + 170 = 230 experience, and one limit break plus the two gained makes 3, so the
            // feeding did reach the server.
            EXPECT_EQ(card.GetExperience(), 230);
            EXPECT_EQ(card.GetLimit(), 3);
        }
}

TEST_F(UpgradeWindowsTest, TheStandalonePageOpensTheEnhancementForTheClickedWeapon) {
    const std::string blade = bench.stand.GiveWeapon(uid, {1000001, 0, 2}).value();
    Enter(1000);
    // The page is placed directly in the room and opened by hand, with no information window
    // involved.
    WeaponEnhance* page = bench.Place<WeaponEnhance>(0, "WeaponEnhance");
    ASSERT_NE(page, nullptr);
    bench.On(0, [&] { page->Open(); });
    bench.Seconds(0.5);
    const std::string path = bench.PathOf(page->Object());
    // A cell reads as the weapon's uuid, then its name with the enhancement.
    EXPECT_EQ(bench.Cells(0, bench.On(0, [&] { return page->weaponSelector.Get(); })), (Lines{blade + ": 鐵大劍 +2"}));
    Tap(path + "/List/Scroll/Grid/" + blade);
    // The enhancement window hangs under this page here, so its path starts from the page and not
    // from an information window.
    ExpectTexts(path + "/WeaponEnhanceConfirm(Clone)", {{"Main/Origin/Name", "鐵大劍 +2"}, {"Main/NeedGold", "400"}});
    Tap(path + "/WeaponEnhanceConfirm(Clone)/Main/CloseButton");
    Tap(path + "/CloseButton");
    EXPECT_FALSE(bench.On(0, [&] { return page->Object().ActiveSelf(); }));
}

}  // namespace

namespace {

TEST_F(UpgradeWindowsTest, TheServerRefusesWhatItForbidsAndChangesNothing) {
    const std::string cap = bench.stand.GiveArmor(uid, {2000102, 5, 0}).value();
    const std::string blade = bench.stand.GiveWeapon(uid, {1000001, 0, 0}).value();
    const std::string card = bench.stand.GiveCard(uid, {3000001, 0, 0}).value();
    const std::string food = bench.stand.GiveCard(uid, {3000003, 0, 0}).value();
    // With a stone at hand, the enhancement of the blade can only fail for lack of gold, which is
    // the refusal that case wants to see.
    ASSERT_TRUE(bench.stand.SetItem(uid, 10000004, 1));
    // 50 is less than the steps below cost, so the gold refusals come from the player's real
    // balance without changing it between cases.
    Enter(50);
    struct Case {
        const char* what;
        // Sends one request with the given callback. The calls go to ServerAPI directly because
        // the windows do not offer some of these, such as feeding a card to itself.
        std::function<void(ServerAPI::callback_sro)> send;
        std::string result;
    };
    const Case cases[] = {
        {"quality at the top", [&](auto cb) { ServerAPI::UpgradeQualityEquipment(cap, {}, cb); }, "at the highest quality"},
        {"enhancement without the gold", [&](auto cb) { ServerAPI::UpgradeEnhanceEquipment(blade, {}, cb); },
         "not enough gold"},
        {"quality without the gold", [&](auto cb) { ServerAPI::UpgradeQualityEquipment(blade, {10000004}, cb); },
         "not enough gold"},
        {"a piece not owned", [&](auto cb) { ServerAPI::UpgradeEnhanceEquipment("no-such-piece", {}, cb); },
         "no such weapon or armour piece"},
        {"a missing card", [&](auto cb) { ServerAPI::EatCards(card, {"no-such-card"}, cb); }, "not a material: no-such-card"},
        {"the target as its own food", [&](auto cb) { ServerAPI::EatCards(card, {card}, cb); }, "not a material: " + card},
        {"cards without the gold", [&](auto cb) { ServerAPI::EatCards(card, {food}, cb); }, "not enough gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so an earlier reply cannot end the wait. The callback writes to it by
        // reference, and the wait below keeps it alive until the reply is there.
        std::shared_ptr<ServerResponseObject> reply;
        bench.On(0, [&] { c.send([&](std::shared_ptr<ServerResponseObject> r) { reply = std::move(r); }); });
        ASSERT_TRUE(bench.StepUntil([&] { return reply != nullptr; }));
        // One reply type serves the card requests too, since only errorCode and result are read.
        auto read = platform::FromJsonTextOrNull<APIData::UpgradeEquipmentResponse>(reply->Result);
        ASSERT_TRUE(read && *read) << reply->Result;
        EXPECT_LT((**read).errorCode, 0);
        EXPECT_EQ((**read).result, c.result);
    }
    const APIData::UserDataResponse world = Server();
    // Gold, both cards and the stone are all as they were given, so no refusal took anything.
    EXPECT_EQ(world.currency->gold, 50);
    EXPECT_EQ(world.card->size(), 2u);
    EXPECT_EQ(ServerItem(10000004), 1);
}

}  // namespace
