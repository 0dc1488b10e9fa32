/*
 * Drives the weapon and armour detail windows through a one-client bench and a test server,
 * comparing the screen, the client's cache and the server's call log. The fixture signs in a
 * player with three known pieces, and its helpers read the screen dump by path or look into live
 * components. The tests take turns with opening by long press, reopening through the lobby for
 * foreign and own records, and the lock request with its failures. Steps within a test build on
 * each other, since the windows, the cache and the server keep their state between them.
 */
#include "game/screens/equipment/WeaponInformation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/UISelector.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/FighterPacks.h"
#include "game/testing/ScreenBench.h"
#include "platform/core/Base64.h"
#include "platform/ui/PushButton.h"

namespace {

using Page = UISelector::PageType;
using Forced = GameServer::ForcedReply;

constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};

// The preview's weapon model: any object will do, the camera records what it would draw.
std::vector<platform::AssetPackContents> WeaponModels() {
    return {FighterPacks::Pack("weapon", {}, {FighterPacks::Template("BLADE_001", R"({"name": "BLADE_001"})")})};
}

// A player with a blade (quality 2, enhancement 3), twins at their top quality and travel boots, in the
// room.
class EquipmentDetailTest : public ::testing::Test {
protected:
    // One client is enough, as the other player's weapon is only a record made in the test. The
    // equipment is cleared first so that the pieces given here are all there is: the lock test
    // takes `armor->front()` for the boots. The pieces are given before the room is entered, and
    // the tests then find them in the client's cache.
    EquipmentDetailTest() : bench(1, WeaponModels()) {
        uid = bench.SignIn(0, "Tester", /*gender*/ 1);
        auto& s = bench.stand;
        EXPECT_TRUE(s.ClearStuff(uid));
        // The three numbers are id, quality and enhancement, so the blade is quality 2 at +3 and
        // the boots below are quality 0 at +1.
        blade = s.GiveWeapon(uid, {1000001, 2, 3}).value();
        twins = s.GiveWeapon(uid, {1000002, 5, 0}).value();
        boots = s.GiveArmor(uid, {2000105, 0, 1}).value();
        EXPECT_TRUE(bench.EnterRoom(0));
    }

    static constexpr const char* kWeapon = "UI Root/Windows/WeaponInformation(Clone)";
    static constexpr const char* kArmor = "UI Root/Windows/ArmorInformation(Clone)";

    // The shown text of the part below the window, or "(hidden)".
    std::string Text(const std::string& window, const std::string& below) {
        // A new dump is taken on each call, so a check sees the screen as it is now. An absent
        // entry gives "(hidden)", which means a misspelt path looks the same as a hidden part.
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(window + "/" + below);
        return entry ? entry->text : "(hidden)";
    }
    std::string State(const std::string& window, const std::string& below) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(window + "/" + below);
        return entry ? entry->state : "(hidden)";
    }
    template <typename T>
    T* Window() {
        // Types other than WeaponInformation look up the armour path. The result is null until the
        // window has first been made, and it is a plain pointer, good only while that window
        // exists.
        return bench.On(0, [] {
            platform::SceneObject* o =
                platform::Scenes().Find(std::is_same_v<T, WeaponInformation> ? kWeapon : kArmor);
            return o ? o->GetComponent<T>() : nullptr;
        });
    }
    // The stars' sprites in grid order, "-" for a hidden star.
    std::vector<std::string> Stars(EquipmentObject* view) {
        // Walks `qualityObjectList` itself, because a star that is switched off must still hold
        // its place in the result: quality 2 of 5 can give two sprites and three "-".
        return bench.On(0, [&] {
            std::vector<std::string> out;
            for (const auto& star : view->qualityObjectList)
                out.push_back(star->ActiveSelf() ? star->GetComponent<platform::AtlasImage>()->SpriteName() : "-");
            return out;
        });
    }
    platform::Color ColorOf(const platform::Handle<platform::TextLabel>& label) {
        // Colour is read from the label component, since the helpers on the dump give only text
        // and state.
        return bench.On(0, [&] { return label->GetColor(); });
    }
    // Taps the part and waits until the busy overlay is back at 0.
    void CloseBox() {
        // The path comes from the lobby's own message box panel, so this needs a living LobbyMode.
        // The wait afterwards lets the box close before its text is read again.
        const std::string button = bench.On(0, [&] {
            return bench.PathOf(*LobbyMode::instance()->msgBoxPanel->CancelButton);
        });
        ASSERT_NE(bench.Tap(0, button), nullptr);
        bench.Seconds(0.3);
    }
    bool CachedLock(const std::string& uuid) {
        // False stands for an unlocked piece and for one missing from the cache alike, so only a
        // true result proves that the record is there. The armour list must be loaded, as it is
        // dereferenced unchecked.
        return bench.On(0, [&] {
            for (const auto& a : *ClientData::instance().armor)
                if (a.uuid == uuid) return a.isLocked;
            return false;
        });
    }
    // Counts what the server has logged since the last ClearCalls, so a test either clears first
    // or compares with an earlier count.
    int Calls(const std::string& function) {
        int n = 0;
        for (const auto& call : bench.server.Calls())
            if (call.function == function) ++n;
        return n;
    }

    ScreenBench bench;
    std::string uid, blade, twins, boots;
};

// Follows one weapon from the list to its window, then calls the view's draw operations directly
// and ends with the two child windows. The view stays bound to the same record throughout, so each
// draw can be checked against quality 2 and +3.
TEST_F(EquipmentDetailTest, ALongPressOpensTheWeaponWithEveryValueItsAdditionsAndItsPreview) {
    UISelector* list = bench.Place<UISelector>(0, "StuffList");
    ASSERT_NE(list, nullptr);
    bench.On(0, [&] { list->Open(Page::WeaponOverview, 0, 0, nullptr); });
    bench.Seconds(0.5);
    // Grid items are found by the uuid of their piece, which is why the path ends in `blade`.
    bench.LongPress(0, bench.PathOf(list->Object()) + "/Scroll/Grid/" + blade);
    bench.Seconds(0.3);
    WeaponInformation* window = Window<WeaponInformation>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->weaponUID, blade);
    EXPECT_TRUE(window->controllable);

    // 120 + (120 × 0.15 for enhancement 3 + 120 × 0.2 for quality 2); SP and the defence rate take none.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Icon/Name", "鐵大劍 +3"}, {"Name", "鐵大劍 +3"},          {"Category", "大劍"},
        {"Info", "沉重的鐵製大劍"}, {"Enhancement", "+3"},          {"Stats/SP", "100"},
        {"Stats/DefRate", "0.70"},  {"Stats/AtkAlpha", "162"},      {"Stats/AtkBeta", "27"},
        {"Stats/AtkGamma", "0"},    {"Passives/Passive1/Name", "鬥志"}, {"Passives/Passive1/Info", "攻擊力提升"},
        {"Passives/Passive2/Name", "(hidden)"}, {"NonePassive", "(hidden)"},
        {"Controls/LockButton/Off/Mark", "未鎖定"}, {"Controls/LockButton/On/Mark", "(hidden)"}};
    // Text is compared part by part with the path as message, so one run reports every part that
    // differs.
    for (const auto& [part, text] : shown)
        EXPECT_EQ(Text(kWeapon, part), text) << part;
    // Quality 2 is below the row's top of 5, so a further step exists.
    EXPECT_EQ(State(kWeapon, "Controls/QualityUpButton"), "enabled");
    WeaponObject* view = window->weaponObject.Get();
    EXPECT_EQ(Stars(view), (std::vector<std::string>{"weapon_star_show", "weapon_star_show", "weapon_star_hide",
                                                     "weapon_star_hide", "weapon_star_hide"}));
    // Quality 2 is below "weaponPassive1RequireQuality" 3.
    EXPECT_EQ(ColorOf(view->pskill1NameLabel), kGrey);
    EXPECT_EQ(ColorOf(view->pskill1InfoLabel), kGrey);

    // The preview renders the blade's model into the frame's texture, far from the room.
    bench.Seconds(0.1);
    bench.On(0, [&] {
        // The picture passes from the camera to the frame through one shared texture: camera
        // target, viewer image and frame image must be the same object, or the frame would show
        // something else than what was rendered. The wait before this gives the camera time to
        // draw a frame for LastFrame to report.
        ModelViewer* viewer = view->modelViewer.Get();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->Object().ActiveSelf());
        ASSERT_NE(viewer->RenderImage(), nullptr);
        EXPECT_EQ(view->modelFrame->RenderImage(), viewer->RenderImage());
        EXPECT_EQ(viewer->camera->targetTexture, viewer->RenderImage());
        EXPECT_EQ(viewer->RenderImage()->Width(), 300);
        const auto& drawn = viewer->camera->LastFrame().objects;
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& path) {
            return path.find("Weapon/BLADE_001") != std::string::npos;
        })) << ::testing::PrintToString(drawn);
    });

    // The next-level copies are drawn but never reach the cache.
    bench.On(0, [&] { view->UpdateQualityUpWeaponData(true); });
    EXPECT_EQ(Text(kWeapon, "Stats/AtkAlpha"), "174");  // 120 + 18 + 36
    // The copy has quality 3, which meets the required 3, so the first passive turns from grey to
    // white.
    EXPECT_EQ(ColorOf(view->pskill1NameLabel), platform::Color::White());
    EXPECT_EQ(Stars(view)[2], "weapon_star_show");
    // This starts again from the bound record and not from the copy drawn before, so the quality
    // is back at 2 and the addition is 24, not 36: 120 + 24 = 144.
    bench.On(0, [&] { view->UpdateEnhanceWeaponData(true); });
    // No addition row for level 4: only the quality's 24 remains.
    EXPECT_EQ(Text(kWeapon, "Name"), "鐵大劍 +4");
    EXPECT_EQ(Text(kWeapon, "Stats/AtkAlpha"), "144");
    bench.On(0, [&] {
        // The cached record must still say quality 2 and enhancement 3 after both previews, which
        // proves that only the view's copy was raised.
        for (const auto& w : *ClientData::instance().weapon)
            if (w.uuid == blade) {
                EXPECT_EQ(std::make_pair(w.quality, w.enhancement), std::make_pair(2, 3));
            }
    });
    // The crafting preview's form hides the stars above the quality.
    bench.On(0, [&] { view->UpdateOriginWeaponData(false); });
    EXPECT_EQ(Stars(view), (std::vector<std::string>{"weapon_star_show", "weapon_star_show", "-", "-", "-"}));

    // The two buttons open the child windows, made once as children; closing one draws the piece again.
    ASSERT_NE(bench.Tap(0, std::string(kWeapon) + "/Controls/EnhanceButton"), nullptr);
    bench.Seconds(0.3);
    // The handle is filled by the first tap on the button; the child then sits below the window,
    // hence the "(Clone)" part in the paths that follow.
    ASSERT_TRUE(window->weaponEnhanceConfirm);
    EXPECT_EQ(Text(kWeapon, "WeaponEnhanceConfirm(Clone)/Main/Origin/Name"), "鐵大劍 +3");
    ASSERT_NE(bench.Tap(0, std::string(kWeapon) + "/WeaponEnhanceConfirm(Clone)/Main/CloseButton"), nullptr);
    bench.Seconds(0.3);
    ASSERT_NE(bench.Tap(0, std::string(kWeapon) + "/Controls/QualityUpButton"), nullptr);
    bench.Seconds(0.3);
    ASSERT_TRUE(window->weaponQualityUp);
    EXPECT_EQ(Text(kWeapon, "WeaponQualityUp(Clone)/Main/Target/Name"), "鐵大劍 +3");
    ASSERT_NE(bench.Tap(0, std::string(kWeapon) + "/WeaponQualityUp(Clone)/Main/CloseButton"), nullptr);
    bench.Seconds(0.3);
    EXPECT_EQ(Text(kWeapon, "Name"), "鐵大劍 +3");

    ASSERT_NE(bench.Tap(0, std::string(kWeapon) + "/CloseButton"), nullptr);
    bench.Seconds(0.2);
    EXPECT_EQ(Text(kWeapon, "Name"), "(hidden)");
}

// Opens four records in a row to show that a window is reused and takes on the rights, the text
// and the callback of the latest Open, with nothing left over from the one before.
TEST_F(EquipmentDetailTest, TheRouterOpensAnotherPlayersRecordReadOnlyAndOwnPiecesControllableAgain) {
    ClientData::Weapon foreign;
    // This uuid is not in the player's cache, so the window can only draw it from the record
    // passed in. The enhancement is left at its default, and the level label is expected to be
    // hidden.
    foreign.uuid = "someone-elses-twins";
    foreign.id = 1000002;
    foreign.quality = 5;
    int closed = 0;
    bench.On(0, [&] {
        // The second call replaces the blade without a close in between; the window must then show
        // and close as the foreign weapon, with the second callback.
        LobbyMode::instance()->OpenWeaponInformation(blade, true, nullptr);
        LobbyMode::instance()->OpenWeaponInformation(foreign, false, [&](WeaponInformation*) { ++closed; });
    });
    bench.Seconds(0.3);
    WeaponInformation* window = Window<WeaponInformation>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->weaponUID, foreign.uuid);
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Name", "鐵雙刃"},           {"Icon/Name", "鐵雙刃"},   {"Enhancement", "(hidden)"},
        {"Stats/AtkAlpha", "90"},     {"Stats/DefRate", "0.45"}, {"NonePassive", "無被動技能"},
        {"Passives/Passive1/Name", "(hidden)"}, {"Controls/LockButton/Label", "(hidden)"}};
    for (const auto& [part, text] : shown)
        EXPECT_EQ(Text(kWeapon, part), text) << part;
    // At its top quality: every star shown, no quality-up.
    EXPECT_EQ(Stars(window->weaponObject.Get()), std::vector<std::string>(5, "weapon_star_show"));
    // Asked of the button itself, which answers even when the controls are not on screen. Quality
    // 5 equals the top, and the button needs a quality below it.
    EXPECT_FALSE(bench.On(0, [&] { return window->qualityUpButton->IsEnabled(); }));
    ASSERT_NE(bench.Tap(0, std::string(kWeapon) + "/CloseButton"), nullptr);
    // Exactly one call: replacing the blade earlier did not count as a close. The callback holds a
    // reference to the local `closed`, so it must not run after this test ends.
    EXPECT_EQ(closed, 1);

    // The same window again, for the player's own piece.
    bench.On(0, [&] { LobbyMode::instance()->OpenWeaponInformation(twins, true, nullptr); });
    bench.Seconds(0.3);
    // An equal pointer shows that closing keeps the window and that the next Open uses it again;
    // the lock control hidden for the foreign weapon is back.
    EXPECT_EQ(Window<WeaponInformation>(), window);
    EXPECT_EQ(Text(kWeapon, "Controls/LockButton/Label"), "鎖定");
    EXPECT_EQ(window->weaponUID, twins);

    // Armour: the gender line, defence with its additions (enhancement 1: 20 + 20 × 0.05), HP without.
    bench.On(0, [&] { LobbyMode::instance()->OpenArmorInformation(boots, false, nullptr); });
    bench.Seconds(0.3);
    const std::vector<std::pair<std::string, std::string>> armour = {
        {"Name", "旅人靴 +1"}, {"Gender", "女性"},          {"Category", "鞋子"},
        {"Info", "適合長途旅行的靴子"}, {"Stats/HP", "60"}, {"Stats/Def", "21"},
        {"Stats/DefAlpha", "5"},  {"Passives/Passive1/Name", "鬥志"}, {"Controls/LockButton/Label", "(hidden)"}};
    for (const auto& [part, text] : armour)
        EXPECT_EQ(Text(kArmor, part), text) << part;
    ArmorInformation* armor = Window<ArmorInformation>();
    ASSERT_NE(armor, nullptr);
    // Quality 0 is below "armorPassive1RequireQuality" 1.
    EXPECT_EQ(ColorOf(armor->armorObject->pskill1NameLabel), kGrey);
    // The armour preview wears the piece on a bare avatar; the viewer exists and is shown.
    EXPECT_TRUE(bench.On(0, [&] { return armor->armorObject->modelViewer && armor->armorObject->modelViewer->Object().ActiveSelf(); }));
}

// Takes one armour piece through a granted lock, a reply that names nothing, four failures and a
// tap without a lobby. The order matters: each part relies on the boots being locked by the first.
TEST_F(EquipmentDetailTest, TheLockGoesThroughTheServerAndFlipsOnlyWhatTheReplyNames) {
    bench.On(0, [&] { LobbyMode::instance()->OpenArmorInformation(boots, true, nullptr); });
    bench.Seconds(0.3);
    const std::string lock = std::string(kArmor) + "/Controls/LockButton";
    // Drops the calls made while signing in and opening, so the counts below belong to the tap
    // alone.
    bench.server.ClearCalls();
    ASSERT_TRUE(bench.TapAndSettle(0, lock));
    EXPECT_EQ(Text(kArmor, "Controls/LockButton/On/Mark"), "已鎖定");
    EXPECT_EQ(Text(kArmor, "Icon/Lock/Mark"), "鎖定");
    EXPECT_TRUE(CachedLock(boots));
    // The server's copy is checked next to the cache, as the screen and the cache could agree with
    // each other while the server had stored nothing.
    EXPECT_TRUE(bench.stand.Player(uid).value().armor->front().isLocked);
    EXPECT_EQ(bench.BoxText(0), "(closed)");
    // No player data is fetched again.
    EXPECT_EQ(Calls("LockStuffs"), 1);
    EXPECT_EQ(Calls("GetUserData"), 0);
    for (const auto& call : bench.server.Calls())
        if (call.function == "LockStuffs") {
            // The request carries the wanted state and is not a plain toggle, which is what lets a
            // stale view ask for a lock that is already set.
            EXPECT_EQ(call.Param()["isLock"], true);
        }

    // A stale record asks to lock what the server has locked already: the reply omits it, nothing changes.
    ClientData::Armor stale;
    bench.On(0, [&] {
        // A copy of the cached boots with the lock taken off: the window is bound to it and shows
        // "unlocked" while cache and server both say locked.
        stale = ClientData::instance().armor->front();
        stale.isLocked = false;
        LobbyMode::instance()->OpenArmorInformation(stale, true, nullptr);
    });
    bench.Seconds(0.3);
    ASSERT_TRUE(bench.TapAndSettle(0, lock));
    EXPECT_EQ(Text(kArmor, "Controls/LockButton/Off/Mark"), "未鎖定");
    EXPECT_EQ(bench.BoxText(0), "(closed)");

    // Failures show their box, change nothing and close the overlay.
    bench.On(0, [&] { LobbyMode::instance()->OpenArmorInformation(boots, true, nullptr); });
    bench.Seconds(0.3);
    struct Failure {
        const char* what;
        // Runs just before the tap and sets up how that one request will fail.
        std::function<void()> arrange;
        std::string box;
    };
    // The boots were opened by uuid again and are locked, so each of these taps asks to unlock,
    // and a failure has to leave the lock on. The refusal comes last because it empties the
    // player's equipment on the server, which would spoil any case after it. Its box adds the
    // server's own message below the caption.
    const Failure failures[] = {
        {"no reply", [&] { bench.server.Force("LockStuffs", Forced::HttpStatus(500)); }, "系統|連線失敗\n請稍後再試"},
        {"empty", [&] { bench.server.Force("LockStuffs", Forced::Content(R"({"output":""})")); }, "系統|伺服器沒有回應"},
        {"unreadable", [&] { bench.server.Force("LockStuffs", Forced::Content(R"({"output":"bnVsbA=="})")); },
         "系統|防具鎖定失敗"},
        {"refused", [&] { ASSERT_TRUE(bench.stand.ClearStuff(uid)); }, "系統|防具鎖定失敗\nnone of these pieces is owned"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        f.arrange();
        // The log keeps growing over the loop, so each case compares with the count taken before
        // its own tap.
        const int sent = Calls("LockStuffs");
        ASSERT_TRUE(bench.TapAndSettle(0, lock));
        EXPECT_EQ(Calls("LockStuffs"), sent + 1);
        EXPECT_EQ(bench.BoxText(0), f.box);
        EXPECT_EQ(Text(kArmor, "Controls/LockButton/On/Mark"), "已鎖定");
        EXPECT_TRUE(CachedLock(boots));
        // Closed in each round, so that the text found in the next one cannot be left over from
        // this one.
        CloseBox();
        ASSERT_EQ(bench.BoxText(0), "(closed)");
    }

    // Outside the lobby there is no router: the toggle sends nothing.
    bench.server.ClearCalls();
    // The view is fetched first and called directly later, which takes the tap and the lobby out
    // of the path and leaves only ChangeLock to be tested.
    ArmorObject* view = Window<ArmorInformation>()->armorObject.Get();
    bench.On(0, [&] { platform::Scenes().Destroy(&LobbyMode::instance()->Object()); });
    bench.Seconds(0.1);
    bench.On(0, [&] {
        ASSERT_EQ(LobbyMode::instance(), nullptr);
        view->ChangeLock();
    });
    // Leaves time for a request to reach the server; checking at once could pass merely because
    // the call had not arrived yet.
    bench.Seconds(0.3);
    EXPECT_EQ(Calls("LockStuffs"), 0);
}

}  // namespace
