#include "game/screens/equipment/TransformStuffs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/server/ServerAPI.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/testing/TestEngine.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int A = 10000001, B = 10000002, C = 10000004, Shard = 10000003;

// The fixture tables with recipes of their own, in this order: one whose product has no kind, two
// weapons, three items (3 A; 2 A; 2 A + 1 B) and an armour piece for both genders with four materials,
// the last without an amount. No card recipe.
std::filesystem::path RecipeTables() {
    // A folder of the test program's own, removed when it ends.
    static const platform::testing::TempFolder tables("recipe-tables");
    const std::filesystem::path folder = tables.Path() / "masterdata";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(ScreenBench::Fixtures() / "masterdata", folder, std::filesystem::copy_options::recursive);
    auto recipe = [](int id, std::vector<int> ids, std::vector<int> amounts, int quality) {
        return platform::Json{{"id", id}, {"formulaItemID", ids}, {"formulaItemAmount", amounts}, {"quality", quality}};
    };
    const platform::Json table = {recipe(999, {Shard}, {1}, 0),
                                  recipe(1000002, {A, B}, {5, 1}, 0),
                                  recipe(1000003, {B}, {3}, 0),
                                  recipe(Shard, {A}, {3}, 0),
                                  recipe(10000005, {A}, {2}, 0),
                                  recipe(C, {A, B}, {2, 1}, 0),
                                  recipe(2000102, {A, B, C, 10000005}, {1, 1, 1}, 1)};
    std::ofstream(folder / "Prescription.json") << table.dump();
    return folder;
}

// The crafting window the room's router opens, against the stand-in. Owned: 7 A, 1 B, 1 C, a rifle
// (rarity 3; "RareWarningLevel" is 3) and 5000 gold; a craft costs 50.
class CraftingTest : public ::testing::Test {
protected:
    CraftingTest() : bench(1, RecipeTables()) {
        seq = bench.SignIn(0, "Tester");
        auto& s = bench.stand;
        EXPECT_TRUE(s.ClearStuff(seq));
        rifle = s.GiveWeapon(seq, {1000005, 0, 0}).value();
        EXPECT_TRUE(s.SetItem(seq, A, 7));
        EXPECT_TRUE(s.SetItem(seq, B, 1));
        EXPECT_TRUE(s.SetItem(seq, C, 1));
        EXPECT_TRUE(bench.EnterRoom(0));
        window = bench.On(0, [] {
            LobbyMode* lobby = LobbyMode::instance();
            lobby->OpenTransformStuffsPanel();
            return lobby->transformStuffsPanel.Get();
        });
        EXPECT_NE(window, nullptr);
        bench.Seconds(0.5);
    }

    std::string Root() { return bench.PathOf(window->Object()); }
    void Tap(const std::string& below) {
        ASSERT_NE(bench.Tap(0, Root() + "/" + below), nullptr) << below;
        bench.Seconds(0.3);
    }
    // The label or button under the window as the screen shows it, a button with its state.
    std::string Shown(const std::string& below) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(Root() + "/" + below);
        if (!entry) return "(hidden)";
        return entry->kind == platform::UIDumpEntry::Kind::Button ? entry->state : entry->text;
    }
    // A slot as its name and amount, "" when empty.
    std::string SlotText(int i) {
        return bench.On(0, [&] {
            UIItem* slot = window->materials[static_cast<size_t>(i)].Get();
            if (slot->ID < 0) return std::string();
            return slot->Label->Text() + " " + slot->AmountLabel->Text();
        });
    }
    // The product preview: the shown view's name and "white" or "grey"; "" without a preview.
    std::string Preview() {
        return bench.On(0, [&] {
            auto tone = [](const platform::TextLabel* l) { return l->GetColor() == platform::Color::White() ? "white" : "grey"; };
            if (window->itemResultObject->ActiveSelf())
                return window->itemResult->Label->Text() + " " + tone(window->itemResult->Label.Get());
            if (window->weaponResult->Object().ActiveSelf())
                return window->weaponResult->nameLabel->Text() + " " + tone(window->weaponResult->nameLabel.Get());
            if (window->armorResult->Object().ActiveSelf())
                return window->armorResult->nameLabel->Text() + " " + tone(window->armorResult->nameLabel.Get());
            return std::string();
        });
    }
    // Picks the stuff of the material page's cell for slot i; items with the amount.
    void Pick(int slot, const std::string& uid, int amount = 0, int category = 0) {
        Tap("Main/Slot" + std::to_string(slot));
        UISelector* list = bench.On(0, [&] { return window->selector->selector.Get(); });
        ASSERT_NE(list, nullptr);
        bench.On(0, [&] {
            if (list->SelectSubType() != category) list->SelectCategory(category);
        });
        bench.Seconds(0.3);
        ASSERT_NE(bench.Tap(0, bench.PathOf(list->Grid->Object()) + "/" + uid), nullptr) << uid;
        bench.Seconds(0.3);
        if (amount > 0) {
            EXPECT_EQ(bench.BoxText(0), "選擇素材|放入幾個？");
            bench.On(0, [&] {
                MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
                for (int i = 1; i < amount; ++i)
                    box->AmountUp();
            });
            TapBox(false, &MsgBoxPanel::YesButton);
        }
    }
    Lines MaterialPage() {
        return bench.Cells(0, bench.On(0, [&] { return window->selector->selector.Get(); }));
    }
    // The overlay stays up while it fades out, and takes the taps meanwhile.
    bool BusyShown() {
        return bench.On(0, [] { return LobbyMode::instance()->loadingPanel->Object().ActiveInHierarchy(); });
    }
    MsgBoxPanel* Box(bool fixed) {
        return bench.On(0, [&] {
            LobbyMode* lobby = LobbyMode::instance();
            return fixed ? lobby->fixedMsgBoxPanel.Get() : lobby->msgBoxPanel.Get();
        });
    }
    std::string BoxText(bool fixed) {
        MsgBoxPanel* box = Box(fixed);
        return bench.On(0, [&] {
            return box->Object().ActiveSelf() ? box->Title->Text() + "|" + box->Message->Text() : "(closed)";
        });
    }
    void TapBox(bool fixed, platform::Handle<platform::SceneObject> MsgBoxPanel::*button) {
        ASSERT_NE(bench.Tap(0, bench.PathOf(*(Box(fixed)->*button))), nullptr);
        bench.Seconds(0.3);
    }
    // Answers the question Yes and waits until the overlay is down again.
    void CraftWithYes() {
        TapBox(true, &MsgBoxPanel::YesButton);
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && !BusyShown(); }));
        bench.Seconds(0.3);
    }
    std::map<std::string, int> Counts() {
        return bench.On(0, [] { return TransformStuffs::materialCount(); });
    }
    int ServerItem(int id) {
        const APIData::UserDataResponse player = bench.stand.Player(seq).value();
        for (const auto& item : *player.item)
            if (item.id == id) return item.amount;
        return 0;
    }
    void RefreshItems() {
        bool done = false;
        bench.On(0, [&] { ServerAPI::GetUserData(std::vector<std::string>{"Item"}, false, [&] { done = true; }); });
        ASSERT_TRUE(bench.StepUntil([&] { return done; }));
    }

    ScreenBench bench;
    TransformStuffs* window = nullptr;
    std::string seq, rifle;
};

TEST_F(CraftingTest, SlotsFilledByHandPredictTheFirstMatchingRecipeAndCraftWhatTheServerMakes) {
    EXPECT_EQ(Shown("Main/NeedGold"), "50");
    EXPECT_EQ(Shown("Main/Hint"), "(hidden)");
    EXPECT_EQ(Shown("Main/Confirm"), "disabled");
    EXPECT_EQ(Preview(), "");

    Pick(0, std::to_string(A), 3);
    EXPECT_EQ(SlotText(0), "強化石 3");
    EXPECT_EQ(Counts(), (std::map<std::string, int>{{std::to_string(A), 3}}));
    EXPECT_EQ(Preview(), "星之碎片 grey");
    EXPECT_EQ(Shown("Main/Confirm"), "enabled");

    // A weapon in the same slot gives the three back: the page lists all seven again.
    Pick(0, rifle, 0, 1);
    EXPECT_EQ(SlotText(0), "步銃 ");
    EXPECT_EQ(Counts(), (std::map<std::string, int>{{std::to_string(A), 0}, {rifle, 1}}));
    EXPECT_EQ(Preview(), "");
    Tap("Main/Slot1");
    bench.On(0, [&] { window->selector->selector->SelectCategory(0); });
    bench.Seconds(0.3);
    EXPECT_EQ(MaterialPage(), (Lines{"-1:", "10000004: 武器強化石 1", "10000002: 高級強化石 1", "10000001: 強化石 7"}));
    bench.On(0, [&] { window->selector->Close(); });
    bench.Seconds(0.3);

    // 2 A and 1 B: the earlier recipe of 2 A wins over the one of 2 A and 1 B.
    Pick(0, std::to_string(A), 2);
    Pick(1, std::to_string(B), 1);
    EXPECT_EQ(Counts(), (std::map<std::string, int>{{std::to_string(A), 2}, {std::to_string(B), 1}, {rifle, 0}}));
    EXPECT_EQ(Preview(), "防具強化石 grey");

    // A rare weapon among the materials warns; No sends nothing.
    Pick(2, rifle, 0, 1);
    Tap("Main/Confirm");
    EXPECT_EQ(BoxText(true), "合成|素材包含三星以上的裝備！使用以下素材合成？\n強化石\n高級強化石\n步銃\n金幣 50\n");
    TapBox(true, &MsgBoxPanel::NoButton);
    Pick(2, "-1", 0, 1);
    EXPECT_EQ(SlotText(2), "");
    EXPECT_EQ(Counts().at(rifle), 0);

    Tap("Main/Confirm");
    EXPECT_EQ(BoxText(true), "合成|使用以下素材合成？\n強化石\n高級強化石\n金幣 50\n");
    CraftWithYes();
    // The server matches the exact amounts: 2 A and 1 B make the weapon stone.
    EXPECT_EQ(ServerItem(A), 5);
    EXPECT_EQ(ServerItem(B), 0);
    EXPECT_EQ(ServerItem(C), 2);
    EXPECT_EQ(bench.stand.Player(seq).value().currency->gold, 5000 - 50);
    EXPECT_EQ(SlotText(0), "");
    EXPECT_EQ(SlotText(1), "");
    EXPECT_TRUE(Counts().empty());
    EXPECT_EQ(Preview(), "武器強化石 white");
    EXPECT_EQ(Shown("Main/Confirm"), "disabled");
    EXPECT_EQ(BoxText(false), "(closed)");
}

TEST_F(CraftingTest, ARefusalOrAFullStackChangesNothing) {
    // One A matches no recipe: the server refuses.
    Pick(0, std::to_string(A), 1);
    Tap("Main/Confirm");
    CraftWithYes();
    EXPECT_EQ(BoxText(false), "系統|合成失敗\nno recipe takes these materials");
    EXPECT_EQ(SlotText(0), "強化石 1");
    EXPECT_EQ(ServerItem(A), 7);
    TapBox(false, &MsgBoxPanel::CancelButton);

    // Three A make the shard: owning the maximum still allows one more, above it the stack is full.
    Pick(0, std::to_string(A), 3);
    struct Case {
        int owned;
        bool fixedBox;
        std::string box;
    };
    const std::vector<Case> cases = {
        {999, true, "合成|使用以下素材合成？\n強化石\n金幣 50\n"},
        {1000, false, "合成|星之碎片已達持有上限"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(bench.stand.SetItem(seq, Shard, c.owned));
        RefreshItems();
        Tap("Main/Confirm");
        EXPECT_EQ(BoxText(c.fixedBox), c.box) << c.owned;
        TapBox(c.fixedBox, c.fixedBox ? &MsgBoxPanel::NoButton : &MsgBoxPanel::CancelButton);
    }
    EXPECT_EQ(bench.server.CallCount("MakeStuffs"), 1);
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(CraftingTest, TheRecipeListOffersTheKindsThereAreAndColoursWhatIsLacking) {
    Tap("Main/Recipes");
    EXPECT_EQ(Shown("Main/Confirm"), "(hidden)");
    // The kindless first recipe is passed over: the list opens on weapons.
    EXPECT_EQ(Shown("Formula/CategoryButton/Label"), "武器");
    BaseScrollView* recipes = bench.On(0, [&] { return window->formulaListPanel->stuffSelector.Get(); });
    EXPECT_EQ(bench.Cells(0, recipes), (Lines{"formula_0_1000002: 鐵雙刃 匕首", "formula_1_1000003: 鐵槍盾 長槍"}));
    Tap("Formula/CategoryButton");
    EXPECT_EQ(Shown("Formula/Category/Main/Grid/Item/Label"), "道具");
    EXPECT_EQ(Shown("Formula/Category/Main/Grid/Weapon/Label"), "武器");
    EXPECT_EQ(Shown("Formula/Category/Main/Grid/Armor/Label"), "防具");
    EXPECT_EQ(Shown("Formula/Category/Main/Grid/Card/Label"), "(hidden)");
    Tap("Formula/Category/Main/Grid/Weapon");
    EXPECT_EQ(Shown("Formula/Category/Main/Grid/Item/Label"), "(hidden)");

    auto select = [&](const std::string& uid) { Tap("Formula/Recipes/Grid/" + uid); };
    auto colours = [&] {
        return bench.On(0, [&] {
            std::string out;
            FormulaListPanel* list = window->formulaListPanel.Get();
            for (size_t i = 0; i < 3; ++i) {
                platform::TextLabel* name = list->materialLabels[i].Get();
                platform::TextLabel* amount = list->amountLabels[i].Get();
                if (name->Text().empty()) continue;
                auto tone = [](const platform::TextLabel* l) { return l->GetColor() == platform::Color{1, 0, 0, 1} ? "red" : "white"; };
                auto* unit = amount->Object().GetTransform().Find("Unit")->Object().GetComponent<platform::TextLabel>();
                out += name->Text() + " " + tone(name) + " " + amount->Text() + " " + tone(amount) + " " + tone(unit) + "|";
            }
            return out;
        });
    };
    // 3 B needed, 1 owned.
    select("formula_1_1000003");
    EXPECT_EQ(colours(), "高級強化石 red 3 red red|");
    EXPECT_EQ(Shown("Formula/Confirm"), "disabled");
    EXPECT_EQ(Shown("Formula/Product/Name"), "鐵槍盾");
    select("formula_0_1000002");
    EXPECT_EQ(colours(), "強化石 white 5 white white|高級強化石 white 1 white white|");
    EXPECT_EQ(Shown("Formula/Confirm"), "enabled");
    EXPECT_EQ(bench.On(0, [&] { return window->formulaListPanel->genderLabel->Text(); }), "");
    EXPECT_EQ(bench.Cells(0, recipes), (Lines{"formula_0_1000002: 鐵雙刃 匕首 已選", "formula_1_1000003: 鐵槍盾 長槍"}));

    // A category switch forgets the selection: nothing is left to confirm.
    Tap("Formula/CategoryButton");
    Tap("Formula/Category/Main/Grid/Armor");
    EXPECT_EQ(bench.Cells(0, recipes), Lines{"formula_0_2000102: 旅人衣 衣服"});
    EXPECT_EQ(Shown("Formula/Confirm"), "disabled");
    EXPECT_EQ(colours(), "");
    bench.On(0, [&] { window->formulaListPanel->Confirm(); });
    EXPECT_EQ(Shown("Formula/Cancel"), "enabled");
    // The three labelled materials are owned; the fourth has no amount, so it is never enough.
    select("formula_0_2000102");
    EXPECT_EQ(Shown("Formula/Gender"), "男女通用");
    EXPECT_EQ(colours(), "強化石 white 1 white white|高級強化石 white 1 white white|武器強化石 white 1 white white|");
    EXPECT_EQ(Shown("Formula/Confirm"), "disabled");

    Tap("Formula/Cancel");
    EXPECT_EQ(Shown("Formula/Cancel"), "(hidden)");
    EXPECT_EQ(Shown("Main/Confirm"), "disabled");
    EXPECT_EQ(SlotText(0), "");
}

TEST_F(CraftingTest, ARecipeFillsTheSlotsAndRefillsThemAfterEachCraft) {
    Tap("Main/Recipes");
    Tap("Formula/CategoryButton");
    Tap("Formula/Category/Main/Grid/Item");
    BaseScrollView* recipes = bench.On(0, [&] { return window->formulaListPanel->stuffSelector.Get(); });
    // The counter counts only the listed recipes.
    EXPECT_EQ(bench.Cells(0, recipes),
              (Lines{"formula_0_10000003: 星之碎片", "formula_1_10000005: 防具強化石", "formula_2_10000004: 武器強化石"}));
    Tap("Formula/Recipes/Grid/formula_0_10000003");
    Tap("Formula/Confirm");
    EXPECT_EQ(Shown("Formula/Confirm"), "(hidden)");
    EXPECT_EQ(SlotText(0), "強化石 3");
    EXPECT_EQ(SlotText(1), "");
    EXPECT_EQ(Preview(), "星之碎片 grey");
    EXPECT_EQ(Shown("Main/Confirm"), "enabled");

    // Seven, four, one: the second craft leaves too few for a third.
    struct Case {
        int left;
        std::string slot;
        std::string amountTone;
        std::string button;
    };
    const std::vector<Case> cases = {{4, "強化石 3", "white", "enabled"}, {1, "強化石 1", "red", "disabled"}};
    for (const Case& c : cases) {
        Tap("Main/Confirm");
        CraftWithYes();
        EXPECT_EQ(ServerItem(A), c.left);
        EXPECT_EQ(SlotText(0), c.slot) << c.left;
        EXPECT_EQ(bench.On(0, [&] {
                      return window->materials[0]->AmountLabel->GetColor() == platform::Color{1, 0, 0, 1} ? "red" : "white";
                  }),
                  c.amountTone);
        EXPECT_EQ(Shown("Main/Confirm"), c.button);
        EXPECT_EQ(Preview(), "星之碎片 white");
        EXPECT_EQ(bench.BusyCount(0), 0);
    }
    EXPECT_EQ(ServerItem(Shard), 2);

    // The kept selection follows what the player owns when the list opens again.
    Tap("Main/Recipes");
    EXPECT_EQ(Shown("Formula/Confirm"), "disabled");
    Tap("Formula/Cancel");
    ASSERT_TRUE(bench.stand.SetItem(seq, A, 5));
    RefreshItems();
    Tap("Main/Recipes");
    EXPECT_EQ(Shown("Formula/Confirm"), "enabled");
    EXPECT_EQ(bench.Cells(0, recipes).front(), "formula_0_10000003: 星之碎片 已選");
}

}  // namespace
