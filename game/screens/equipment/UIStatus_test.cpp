/*
 * Draws avatar maps, which are JSON text, onto a UIStatus sheet and reads back its labels, icons
 * and bars. A case first gives the accounts their belongings through bench.stand, then calls Enter
 * to place the sheet in the room, then Draw with a map taken from MyMap or changed from it. Draw
 * and the helpers that read widgets work on the one sheet that Enter stores, so they need Enter
 * first. Code that touches client objects mostly runs inside bench.On(0, ...), and expected values
 * come from the map, from the owned records or from small curves written in the case.
 */
#include "game/screens/equipment/UIStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/tables/ExpCurveData.h"
#include "game/screens/equipment/PassiveSkillView.h"
#include "game/services/MiscUtilities.h"
#include "game/testing/ScreenBench.h"

namespace {

using Lines = std::vector<std::string>;

// The sheet from the fixture template "UIStatus" in the room, drawn from avatar maps the client builds
// from the stand-in's records.
class StatusSheetTest : public ::testing::Test {
protected:
    // ClearStuff leaves the tester with no belongings, so a case sees only what it gives. The
    // visitor is not cleared here; the case that draws the visitor does that itself.
    StatusSheetTest() {
        // Another player first: the client signs in as the last account made.
        otherSeq = bench.SignIn(0, "Visitor", 1);
        seq = bench.SignIn(0, "Tester", 0);
        EXPECT_TRUE(bench.stand.ClearStuff(seq));
    }

    // Must come before Draw, Text, Slots and Cards, which all dereference `sheet`. The short wait
    // lets the placed sheet finish appearing before it is read.
    void Enter() {
        ASSERT_TRUE(bench.EnterRoom(0));
        sheet = bench.Place<UIStatus>(0, "UIStatus");
        ASSERT_NE(sheet, nullptr);
        bench.Seconds(0.3);
    }
    // Draws the map and lets the pop-in finish.
    void Draw(const std::string& map) {
        bench.On(0, [&] { sheet->Setup(map); });
        bench.Seconds(0.3);
    }
    // Asks ClientData again on each call, so a case that changes client data, such as the worn
    // loadout, gets the new state simply by calling this again.
    std::string MyMap() {
        return bench.On(0, [] { return ClientData::instance().GetAvatarJson(); });
    }
    // The player's own map with some keys replaced.
    std::string MyMapWith(const platform::Json& changes) {
        // Keys in `changes` overwrite or add, and the rest of the map stays as it was. A key
        // cannot be removed this way, so the case about missing values erases from the parsed map
        // instead. Numbers are passed as text, for example "300" for CB_Exp, because the map holds
        // them as strings.
        platform::Json map = platform::Json::parse(MyMap());
        for (const auto& [key, value] : changes.items())
            map[key] = value;
        return map.dump();
    }
    // A shown label's text ("" for an empty one), or "(hidden)".
    std::string Text(const std::string& below) {
        // The screen dump is asked first. When it has no entry, the scene itself is searched, to
        // tell a shown label with empty text from one that is switched off. An empty "PSkill" thus
        // gives "" while a switched-off "Rename" gives "(hidden)".
        const std::string path = bench.PathOf(sheet->Object()) + "/" + below;
        const platform::UIScreenDump screen = bench.Screen(0);
        if (const platform::UIDumpEntry* entry = screen.Find(path)) return entry->text;
        return bench.On(0, [&] {
            platform::Transform* part = sheet->GetTransform().Find(below);
            const auto* label = part ? part->Object().GetComponent<platform::TextLabel>() : nullptr;
            // A part that does not exist, or has no text label, also ends as "(hidden)". So does
            // an active label that has text but is missing from the dump.
            return label && label->Object().ActiveInHierarchy() && label->Text().empty() ? std::string()
                                                                                          : std::string("(hidden)");
        });
    }
    Lines Texts(const std::vector<std::string>& parts) {
        Lines out;
        for (const auto& part : parts)
            out.push_back(Text(part));
        return out;
    }
    // Cases pick values by position: 0 is MaxHP, 1 MaxSP, 2 Atk, 7 Def, 11 DefRate and 12
    // Toughness. A new name belongs at the end, or those indexes shift.
    Lines Values() {
        return Texts({"MaxHP", "MaxSP", "Atk", "AlphaAtk", "BetaAtk", "GammaAtk", "MoveSpeed", "Def", "AlphaDef",
                      "BetaDef", "GammaDef", "DefRate", "Toughness"});
    }
    // Each equipment slot's label, "grey" marking an empty slot's colour, and whether its icon is drawn.
    Lines Slots() {
        // Gives one string per slot, such as "帽子 grey" for an empty one, or the name with its
        // enhancement, then " icon " and the sprite name. Labels and icons are walked with one
        // index, so both lists need the same length.
        return bench.On(0, [&] {
            Lines out;
            for (size_t i = 0; i < sheet->EquipLabel.size(); ++i) {
                const platform::TextLabel* label = sheet->EquipLabel[i].Get();
                const platform::AtlasImage* icon = sheet->EquipIcon[i].Get();
                out.push_back(label->Text() + (label->GetColor() == UIStatus::kEmptySlotColor ? " grey" : "") +
                              (icon->Enabled() ? " icon " + icon->SpriteName() : ""));
            }
            return out;
        });
    }
    // One string per card cell: the sprite name, or "-" when the icon is off, then a blank and the
    // level text. An empty cell therefore reads "- 0".
    Lines Cards() {
        return bench.On(0, [&] {
            Lines out;
            for (size_t i = 0; i < sheet->CardIcon.size(); ++i)
                out.push_back((sheet->CardIcon[i]->Enabled() ? sheet->CardIcon[i]->SpriteName() : "-") + " " +
                              sheet->CardLv[i]->Text());
            return out;
        });
    }

    ScreenBench bench;
    std::string seq, otherSeq;
    // Null until Enter has placed the sheet.
    UIStatus* sheet = nullptr;
};

TEST_F(StatusSheetTest, AnEmptyLoadoutShowsTheBaseValuesAndGreySlotNames) {
    Enter();
    Draw(MyMap());
    const platform::Json map = platform::Json::parse(MyMap());
    const Lines values = Values();
    // Health and attack are compared with the map's own text instead of fixed numbers, so the case
    // still holds when the player's base values change.
    EXPECT_EQ(values[0], map["CB_PlayerHP"].get<std::string>());
    EXPECT_EQ(values[2], map["CB_ATK"].get<std::string>());
    // Positions 3 to 12 run from AlphaAtk to Toughness, ten values in all. MoveSpeed and DefRate
    // are among them, so these too show a plain "0" when nothing is worn.
    EXPECT_EQ(Lines(values.begin() + 3, values.end()),
              (Lines{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(values[1], "0");
    EXPECT_EQ(Slots(), (Lines{"未裝備武器 grey", "帽子 grey", "衣服 grey", "褲子 grey", "手套 grey", "鞋子 grey",
                              "背飾 grey", "飾品 grey"}));
    EXPECT_EQ(Cards(), Lines(10, "- 0"));
    EXPECT_EQ(Text("PSkill"), "");
    EXPECT_EQ(Texts({"SkillQ", "SkillW", "SkillE", "SkillR"}), Lines(4, ""));
    EXPECT_EQ(Texts({"Name", "Title", "Guild"}), (Lines{"Tester", "", ""}));
}

TEST_F(StatusSheetTest, AFullLoadoutSumsItsPiecesAndNamesThemWithTheirEnhancement) {
    // The three numbers are id, quality and enhancement. The 5 becomes the "+5" of the weapon
    // slot; among the armour only 2000102 gets a 1, which becomes "旅人衣+1".
    const std::string blade = bench.stand.GiveWeapon(seq, {1000001, 0, 5}).value();
    std::vector<std::string> armour;
    for (int id : {2000101, 2000102, 2000103, 2000104, 2000105})
        armour.push_back(bench.stand.GiveArmor(seq, {id, 0, id == 2000102 ? 1 : 0}).value());
    const std::string swordsman = bench.stand.GiveCard(seq, {3000001, 0, 0}).value();
    const std::string poet = bench.stand.GiveCard(seq, {3000002, 200, 0}).value();
    ASSERT_TRUE(bench.stand.LearnSkill(seq, 4000001, 1));
    ASSERT_TRUE(bench.stand.LearnSkill(seq, 4000002, 1));
    // A loadout is its name, cards, armour, weapon and skills, and the last argument is the index
    // of the worn one. The skills are ordered first, second, second, first, so a sheet that filled
    // the four keys in a wrong order such as first, first, second, second would be caught.
    ASSERT_TRUE(bench.stand.SetLoadouts(
        seq, {{"main", {swordsman, poet}, armour, blade, {4000001, 4000002, 4000002, 4000001}}}, 0));
    Enter();
    Draw(MyMap());

    const Lines slots = Slots();
    // rfind(prefix, 0) is a "starts with" test: name, enhancement and the presence of an icon are
    // fixed, the sprite name is left open. An enhancement of 0 adds no "+0". The five armour
    // pieces take slots 1 to 5, so slot 6 stays grey.
    EXPECT_EQ(slots[0].rfind("鐵大劍+5 icon ", 0), 0u) << slots[0];
    EXPECT_EQ(slots[2].rfind("旅人衣+1 icon ", 0), 0u) << slots[2];
    EXPECT_EQ(slots[1].rfind("旅人帽 icon ", 0), 0u) << slots[1];
    EXPECT_EQ(slots[6], "背飾 grey");

    // The values are the records' own sums; the defence rate keeps its decimals.
    bench.On(0, [&] {
        // Summing over the owned armour equals summing over the worn armour only because this case
        // wears every piece it was given. The same goes for weapon->front(): the blade is the only
        // weapon.
        const ClientData& data = ClientData::instance();
        int def = 0, hp = std::stoi(platform::Json::parse(MyMap())["CB_PlayerHP"].get<std::string>());
        for (const auto& piece : *data.armor) {
            def += piece.GetDef();
            hp += piece.GetHP();
        }
        const auto& weapon = data.weapon->front();
        EXPECT_EQ(Values()[0], std::to_string(hp));
        EXPECT_EQ(Values()[1], std::to_string(weapon.GetSP()));
        EXPECT_EQ(Values()[7], std::to_string(def));
    });
    EXPECT_EQ(Text("DefRate"), "0.7");
    EXPECT_EQ(Text("MoveSpeed"), "100");
    // The blade and the boots grant the same passive, named twice; the poet card adds its own.
    EXPECT_EQ(Text("PSkill"), "鬥志\n鬥志\n詩心\n");
    EXPECT_EQ(Texts({"SkillQ", "SkillW", "SkillE", "SkillR"}), (Lines{"斬擊", "祈禱", "祈禱", "斬擊"}));
    const Lines cards = Cards();
    // Only the sprite name and the blank after it are compared; the level behind them is left
    // open.
    EXPECT_EQ(cards[0].substr(0, 5), "0001 ");
    EXPECT_EQ(cards[1].substr(0, 5), "0002 ");
    EXPECT_EQ(Lines(cards.begin() + 2, cards.end()), Lines(8, "- 0"));
}

TEST_F(StatusSheetTest, LevelAndRankBarsAndTheirLastSteps) {
    Enter();
    struct Case {
        const char* what;
        // The player's curve 0 and the rank curve 2 for the case.
        std::string playerCurve, rankCurve;
        int exp, rankPoint;
        std::string expLabel;
        // A full bar is 300 wide, so 50 of 200 experience gives 300 × 50 / 200 = 75. `rankBar`
        // below is a fraction from 0 to 1 instead.
        int barWidth;
        std::string rankLabel;
        float rankBar;
        std::string rankTitle;
    };
    // With 300 experience the threshold reached is 250 and the next is 450, so the label is 300 -
    // 250 = 50 over 450 - 250 = 200. With 900 the last step is still used for the label, 650/200,
    // and only the bar is clamped.
    const std::string levels = R"([{"level":1,"totalExperience":100},{"level":2,"totalExperience":250},)"
                               R"({"level":3,"totalExperience":450}])";
    // 20 points lie 10 past the first threshold in a step of 20, giving "10/20" and 0.5. With 0
    // points no threshold is reached: the label counts towards the first one, "0/10", and the
    // title is the lower one.
    const std::string ranks = R"([{"level":1,"totalExperience":10},{"level":2,"totalExperience":30}])";
    // A last step's next threshold reads 0; one below the present threshold is a broken curve.
    const std::string lastLevel = R"([{"level":1,"totalExperience":100},{"level":2,"totalExperience":0}])";
    const std::string brokenLevel = R"([{"level":1,"totalExperience":100},{"level":2,"totalExperience":50}])";
    const std::string lastRank = R"([{"level":1,"totalExperience":10},{"level":2,"totalExperience":0}])";
    // A value equal to a threshold counts as having reached it: 100 experience reads "0/150", not
    // "100/100". Without a usable next threshold the level shows "-" and an empty bar, while the
    // rank shows the bare surplus, 45 - 10 = 35, and a full bar.
    const std::vector<Case> cases = {
        {"inside a level and a rank", levels, ranks, 300, 20, "50/200", 75, "10/20", 0.5f, "白銀"},
        {"beyond the last threshold the bar stays full", levels, ranks, 900, 25, "650/200", 300, "15/20", 0.75f, "白銀"},
        {"last level, not last rank", lastLevel, ranks, 150, 15, "50/-", 0, "5/20", 0.25f, "白銀"},
        {"last rank", levels, lastRank, 100, 45, "0/150", 0, "35", 1.0f, "白銀"},
        {"a threshold below the present one", brokenLevel, ranks, 120, 0, "20/-", 0, "0/10", 0.0f, "青銅"},
    };
    for (const Case& c : cases) {
        bench.On(0, [&] {
            // The curves go in before Draw, because the bars are worked out from them while
            // drawing. The sheet is not placed again between cases, so each drawing must also
            // overwrite what the previous one left.
            const std::string table = R"([{"curve":0,"content":)" + c.playerCurve + R"(},{"curve":2,"content":)" +
                                      c.rankCurve + "}]";
            ASSERT_TRUE(ExpCurveData::GetInstance().SetExpCurveDataInfo(table));
        });
        Draw(MyMapWith({{"CB_Exp", std::to_string(c.exp)}, {"CB_RankPoint", std::to_string(c.rankPoint)}}));
        EXPECT_EQ(Text("ExpLabel"), c.expLabel) << c.what;
        EXPECT_EQ(sheet->ExpBarWidth(), c.barWidth) << c.what;
        EXPECT_EQ(Text("RankLabel"), c.rankLabel) << c.what;
        EXPECT_FLOAT_EQ(sheet->Rank->Value(), c.rankBar) << c.what;
        EXPECT_EQ(Text("RankTitleLabel"), c.rankTitle) << c.what;
    }
}

TEST_F(StatusSheetTest, AMapWithMissingOrWrongValuesReadsThemAsZero) {
    Enter();
    platform::Json map = platform::Json::parse(MyMap());
    map.erase("CB_PlayerHP");
    map["CB_ATK"] = "strong";
    // The whole text has to be a number. Reading only the leading digits would give 1000001, a
    // real weapon, and fill the slot.
    map["CB_Weapon"] = "1000001x";
    map["CB_Card1"] = "3999999";  // no such card row
    Draw(map.dump());
    EXPECT_EQ(Text("MaxHP"), "0");
    EXPECT_EQ(Text("Atk"), "0");
    EXPECT_EQ(Slots()[0], "未裝備武器 grey");
    EXPECT_EQ(Cards()[0], "- 0");
    // Text that is not JSON clears the sheet: the name drawn just before must go, and the defence
    // rate reads "0" without decimals.
    Draw("not a map");
    EXPECT_EQ(Text("Name"), "");
    EXPECT_EQ(Text("DefRate"), "0");
}

TEST_F(StatusSheetTest, AnotherPlayersMapIsDrawnReadOnly) {
    ASSERT_TRUE(bench.stand.ClearStuff(otherSeq));
    const std::string staff = bench.stand.GiveWeapon(otherSeq, {1000004, 0, 0}).value();
    ASSERT_TRUE(bench.stand.SetLoadouts(otherSeq, {{"guest", {}, {}, staff, {}}}, 0));
    // The player's own worn loadout is index 1 and the visitor's is index 0, so the checks at the
    // end can tell whose marks the list shows.
    ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"first", {}, {}, "", {}}, {"second", {}, {}, "", {}}}, 1));
    Enter();
    APIData::UserDataResponse other = bench.stand.Player(otherSeq).value();
    // Built from the server's record of the visitor, since ClientData holds the signed-in player.
    const std::string theirs = bench.On(0, [&] { return other.GetAvatarJson(); });

    bench.On(0, [&] {
        // The order matters. The player's own loadout is marked first, then EQType goes to 1, and
        // only then are the visitor's map and loadout name given. The later call with index 0 must
        // change the label alone and leave the mark on index 1.
        sheet->UpdateSuitSet(1, "second");
        MiscUtilities::EQType() = 1;
    });
    Draw(theirs);
    bench.On(0, [&] { sheet->UpdateSuitSet(0, "guest"); });
    EXPECT_EQ(Text("Name"), "Visitor");
    EXPECT_EQ(Slots()[0].rfind("木杖 icon", 0), 0u) << Slots()[0];
    EXPECT_EQ(Text("DefRate"), "0.45");
    EXPECT_EQ(Text("PSkill"), "詩心\n");
    EXPECT_EQ(Text("SuitSetLabel"), "guest");
    EXPECT_EQ(Text("Rename"), "(hidden)");
    // The loadout list stays shut and keeps the marks of the player's own loadouts.
    ASSERT_NE(bench.Tap(0, bench.PathOf(sheet->Object()) + "/OpenSuitSet"), nullptr);
    bench.Seconds(0.3);
    bench.On(0, [&] {
        EXPECT_FALSE(sheet->SuitSetPanel->ActiveSelf());
        EXPECT_FALSE(sheet->SuitSetOn[0]->Object().ActiveSelf());
        EXPECT_TRUE(sheet->SuitSetOn[1]->Object().ActiveSelf());
        EXPECT_EQ(sheet->SuitSetName[1]->Text(), "second");
    });
}

TEST_F(StatusSheetTest, TheLoadoutListMarksTheWornLoadoutAndTheEditorTakesItsName) {
    ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"first", {}, {}, "", {}}, {"second", {}, {}, "", {}}}, 1));
    Enter();
    // The index decides which row is marked, while the name goes to the label and, when the editor
    // opens, to its input.
    bench.On(0, [&] { sheet->UpdateSuitSet(1, "second"); });
    const std::string root = bench.PathOf(sheet->Object());
    ASSERT_NE(bench.Tap(0, root + "/OpenSuitSet"), nullptr);
    ASSERT_NE(bench.Tap(0, root + "/Rename"), nullptr);
    bench.Seconds(0.3);
    EXPECT_EQ(Texts({"SuitSetLabel", "SuitSet/0/Name", "SuitSet/1/Name"}), (Lines{"second", "first", "second"}));
    // Each row has separate "on" and "off" objects, so both are checked: exactly one of them may
    // be active per row.
    bench.On(0, [&] {
        EXPECT_FALSE(sheet->SuitSetOn[0]->Object().ActiveSelf());
        EXPECT_TRUE(sheet->SuitSetOff[0]->Object().ActiveSelf());
        EXPECT_TRUE(sheet->SuitSetOn[1]->Object().ActiveSelf());
        EXPECT_FALSE(sheet->SuitSetOff[1]->Object().ActiveSelf());
        EXPECT_EQ(sheet->SuitSetNameEditorInput->Value(), "second");
    });
    ASSERT_NE(bench.Tap(0, root + "/Editor/Close"), nullptr);
    EXPECT_EQ(Text("Editor/Input"), "(hidden)");
}

TEST_F(StatusSheetTest, ThePassivePopUpShowsEachGrantedPassiveOnce) {
    const std::string blade = bench.stand.GiveWeapon(seq, {1000001, 0, 0}).value();
    const std::string boots = bench.stand.GiveArmor(seq, {2000105, 0, 0}).value();
    const std::string staff = bench.stand.GiveWeapon(seq, {1000004, 0, 0}).value();
    // The blade and the boots of "main" grant the same passive, which the sheet's label names
    // twice but the pop-up must list once. "song" wears only the staff, whose passive is a
    // different one, so the two loadouts share no cell.
    ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"main", {}, {boots}, blade, {}}, {"song", {}, {}, staff, {}}}, 0));
    Enter();
    const std::string root = bench.PathOf(sheet->Object());
    PassiveSkillView* view = sheet->passiveSkillView.Get();
    ASSERT_NE(view, nullptr);

    Draw(MyMap());
    ASSERT_NE(bench.Tap(0, root + "/Passives"), nullptr);
    bench.Seconds(0.5);
    EXPECT_EQ(bench.Cells(0, view), (Lines{"6000001: 鬥志 攻擊力提升"}));

    // Another loadout: the passive no longer granted goes, the new one comes.
    bench.On(0, [] { ClientData::instance().wearingSuitSet = 1; });
    // The map has to be drawn again after the switch, since the pop-up follows the loadout that
    // was drawn last.
    Draw(MyMap());
    ASSERT_NE(bench.Tap(0, root + "/PassivePopUp/Close"), nullptr);
    // No cell remains after closing, so the cells read below can only come from the new opening.
    EXPECT_EQ(bench.Cells(0, view), Lines{});
    ASSERT_NE(bench.Tap(0, root + "/Passives"), nullptr);
    bench.Seconds(0.5);
    EXPECT_EQ(bench.Cells(0, view), (Lines{"6000002: 詩心 歌唱效果提升"}));
}

}  // namespace
