#include "game/screens/result/StageAnalyticsPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/testing/ScreenBench.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using Lines = std::vector<std::string>;

// The statistics window over the room, reading a referee whose players are fighters on this client and
// whose totals come from its damage log.
class BattleStatisticsTest : public ::testing::Test {
protected:
    BattleStatisticsTest() {
        bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.EnterRoom(0));
        panel = bench.Place<StageAnalyticsPanel>(0, "StageAnalyticsPanel");
        EXPECT_NE(panel, nullptr);
        bench.On(0, [&] {
            platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(platform::Json{{"Team", 0}});
            referee = platform::CreateObject("Arena")->AddComponent<ArenaReferee>();
            me = ArenaReferee::LocalFighterName();
        });
        bench.Seconds(0.1);
    }

    // A player of the battle; a fighter on this client unless `fighter` is false.
    void Player(const std::string& name, const std::string& nickname, int rankLevel, int team,
                bool fighter = true) {
        bench.On(0, [&] {
            referee->playerList.Set(name, nickname);
            referee->playerRankLevelList.Set(name, rankLevel);
            if (!fighter) return;
            platform::SceneObject* o = platform::CreateObject(name);
            auto* actor = o->AddComponent<ActionActor>();
            actor->myTeam = team;
            auto* net = o->AddComponent<ArenaPlayerNetwork>();
            net->actorName = name;
            net->actionActorScript = actor->HandleOf<ActionActor>();
            referee->actorNetwork[name] = net->HandleOf<ArenaNetwork>();
        });
    }
    void Log(const std::string& source, const std::string& target, int change) {
        bench.On(0, [&] { referee->AddDamageLog({"Hit", source, target, 10101, change}); });
    }
    void Open() {
        bench.On(0, [&] { panel->Open(true, [&](platform::SceneObject&) { ++closed; }); });
        bench.Seconds(0.5);
    }
    // One column as shown: per row its rank title, name, value and bar.
    Lines Column(const char* grid) {
        const platform::UIScreenDump screen = bench.Screen(0);
        Lines out;
        bench.On(0, [&] {
            platform::SceneObject* column =
                ScreenTemplates::FindPart(panel->Object(), std::string("Main/Scroll/Table/") + grid);
            // The rows are copies of one name: the k-th row's part is the k-th entry of its path (rows
            // of one depth are drawn in tree order).
            size_t k = 0;
            for (const auto& row : column->Children()) {
                if (!row->ActiveInHierarchy()) continue;
                const std::string at = bench.PathOf(*row) + "/";
                auto shown = [&](const char* part) -> std::string {
                    size_t seen = 0;
                    for (const platform::UIDumpEntry& e : screen.Entries())
                        if (e.path == at + part && seen++ == k)
                            return e.kind == platform::UIDumpEntry::Kind::ProgressBar ? e.state : e.text;
                    return "-";
                };
                out.push_back(shown("Rank") + " " + shown("Name") + " " + shown("Value") + " " +
                              shown("Bar"));
                ++k;
            }
        });
        return out;
    }
    platform::Color NameColour(const char* grid, size_t index) {
        return bench.On(0, [&] {
            platform::SceneObject* column =
                ScreenTemplates::FindPart(panel->Object(), std::string("Main/Scroll/Table/") + grid);
            return column->Children()[index]->GetComponent<StageAnalyticsDataObject>()->nameLabel->GetColor();
        });
    }

    ScreenBench bench;
    StageAnalyticsPanel* panel = nullptr;
    ArenaReferee* referee = nullptr;
    std::string me;
    int closed = 0;
};

TEST_F(BattleStatisticsTest, RowsByPlayerWithBarsAgainstTheLargestAndNamesBySide) {
    Player(me, "Ann", 3, 0);
    Player("User90", "Dee", 1, 0, false);
    Player("User91", "Bo", 2, 0);
    Player("User92", "Cy", 0, 1);
    Log(me, "NPC4", -300);
    Log("User91", "NPC4", -150);
    Log("User91", me, 220);
    Log("NPC4", "User92", -90);
    Open();
    // The player without a fighter is left out and leaves no gap.
    EXPECT_EQ(Column("Damage"), (Lines{"黃金 Ann 300 1.00", "白銀 Bo 150 0.50", "見習 Cy 0 0.00"}));
    EXPECT_EQ(Column("Heal"), (Lines{"黃金 Ann 0 0.00", "白銀 Bo 220 1.00", "見習 Cy 0 0.00"}));
    EXPECT_EQ(Column("BeDamaged")[2], "見習 Cy 90 1.00");
    EXPECT_TRUE(bench.rig.Test(0).Log().Contains(platform::LogLevel::Warning, "User90 not in actorNetwork"));
    platform::Color own, mate, foe;
    ASSERT_TRUE(platform::Color::FromHex("FFD700", own) && platform::Color::FromHex("7FD4FF", mate) &&
                platform::Color::FromHex("FF5050", foe));
    EXPECT_EQ(NameColour("Damage", 0), own);
    EXPECT_EQ(NameColour("Damage", 1), mate);
    EXPECT_EQ(NameColour("Damage", 2), foe);

    ASSERT_TRUE(bench.Tap(0, bench.PathOf(panel->Object()) + "/Main/Close"));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(bench.On(0, [&] { return panel->Object().ActiveSelf(); }));
}

TEST_F(BattleStatisticsTest, ASecondOpeningRefreshesTheSameRowsAndNeverLowersTheLargest) {
    Player(me, "Ann", 1, 0);
    Player("User91", "Bo", 1, 1);
    Log(me, "NPC4", -100);
    Log("User91", "NPC4", -400);
    Open();
    EXPECT_EQ(Column("Damage"), (Lines{"青銅 Ann 100 0.25", "青銅 Bo 400 1.00"}));
    bench.On(0, [&] { panel->Close(); });
    // Bo leaves and a newcomer joins: no row for her, and Bo's row keeps what it showed.
    bench.On(0, [&] { referee->playerList = {{me, "Ann"}, {"User93", "Eve"}}; });
    Player("User93", "Eve", 2, 0);
    Log(me, "NPC4", -100);
    Open();
    EXPECT_EQ(Column("Damage"), (Lines{"青銅 Ann 200 0.50", "青銅 Bo 400 1.00"}));
}

}  // namespace
