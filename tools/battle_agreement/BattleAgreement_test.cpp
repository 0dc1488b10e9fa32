#include "tools/battle_agreement/BattleAgreement.h"

#include <gtest/gtest.h>

namespace {

using battle_agreement::BattleKind;
using battle_agreement::BattleOptions;
using battle_agreement::BattleResult;

BattleOptions Options(BattleKind kind, uint32_t seed, double loss, double delay, double jitter) {
    BattleOptions options;
    options.kind = kind;
    options.seed = seed;
    options.loss = loss;
    options.delay = delay;
    options.jitter = jitter;
    options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
    return options;
}

int64_t Sum(const BattleResult& result, const std::string& prefix) {
    int64_t sum = 0;
    for (const auto& [key, value] : result.clients.at(0).values)
        if (key.rfind(prefix, 0) == 0) sum += value;
    return sum;
}

TEST(BattleAgreement, SeededBattlesAgreeOnEveryClientWithAndWithoutLoss) {
    struct Case {
        BattleKind kind;
        uint32_t seed;
        double loss, delay, jitter;
        int clients;
    };
    for (const Case& c : {Case{BattleKind::Stage, 1, 0, 0, 0, 3}, Case{BattleKind::Stage, 1, 0.05, 0.02, 0, 3},
                          Case{BattleKind::Stage, 1, 0.05, 0.15, 0.05, 3},
                          Case{BattleKind::Ranked, 1, 0.05, 0.15, 0.05, 2}}) {
        const BattleOptions options = Options(c.kind, c.seed, c.loss, c.delay, c.jitter);
        const BattleResult result = battle_agreement::PlayBattle(options);
        const std::string line = battle_agreement::Describe(options, result);
        SCOPED_TRACE(line);
        ASSERT_EQ(result.failure, "");
        EXPECT_TRUE(result.agreed) << result.difference;
        EXPECT_EQ(result.recordDifference, "");
        ASSERT_EQ(result.clients.size(), static_cast<size_t>(c.clients));
        // A real fight: hits landed, somebody fell and a verdict came.
        EXPECT_LT(Sum(result, "damage "), 0);
        EXPECT_GT(Sum(result, "deaths "), 0);
        EXPECT_EQ(Sum(result, "verdict: "), 1);
        EXPECT_NE(line.find(": agreed ("), std::string::npos);
        if (c.loss > 0) {
            EXPECT_GT(result.lost, 0u);
        }
    }
}

// Replies of the stand-in's threads once landed whenever the machine got to them, so the same seed gave
// battles of different lengths and verdicts.
TEST(BattleAgreement, ASeedPlaysItsBattleFrameForFrameOnEveryRun) {
    for (const BattleKind kind : {BattleKind::Stage, BattleKind::Ranked}) {
        const BattleOptions options = Options(kind, 1, 0.05, 0.15, 0.05);
        const BattleResult first = battle_agreement::PlayBattle(options);
        const BattleResult second = battle_agreement::PlayBattle(options);
        SCOPED_TRACE(battle_agreement::Describe(options, first));
        SCOPED_TRACE(battle_agreement::Describe(options, second));
        ASSERT_EQ(first.failure, "");
        ASSERT_EQ(second.failure, "");
        EXPECT_EQ(first.frames, second.frames);
        EXPECT_EQ(first.datagrams, second.datagrams);
        EXPECT_EQ(first.lost, second.lost);
        ASSERT_EQ(first.clients.size(), second.clients.size());
        for (size_t i = 0; i < first.clients.size(); ++i) {
            // The totals with the verdict, and the frame in which each last changed.
            EXPECT_EQ(first.clients[i].values, second.clients[i].values) << "client " << i;
            EXPECT_EQ(first.clients[i].changedAt, second.clients[i].changedAt) << "client " << i;
        }
    }
}

// The realtime service stopped and restarted in the middle of a stage, in the fight and in the frame the
// master reached its victory (the others never hear of it): every client ends its battle once, and a
// report names the room the battle began in, which the stand-in takes. The master's report once named no
// room (the client had none any more) and was refused, and its victory's rewards were lost.
TEST(BattleAgreement, AServiceLostMidStageEndsEachClientOnceWithAReportTheServerTakes) {
    struct Case {
        const char* name;
        std::function<bool(long, const battle_agreement::ClientTotals&)> restart;
        std::vector<std::vector<std::string>> ends;
    };
    const std::vector<std::string> left{"left"}, result{"result"};
    const Case cases[] = {
        {"in the fight", [](long frame, const auto&) { return frame == 200; }, {left, left, left}},
        {"as the master wins",
         [](long, const auto& first) { return first.values.count("verdict: victory") > 0; },
         {result, left, left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleOptions options = Options(BattleKind::Stage, 1, 0, 0, 0);
        options.restartService = c.restart;
        const BattleResult played = battle_agreement::PlayBattle(options);
        SCOPED_TRACE(battle_agreement::Describe(options, played));
        ASSERT_EQ(played.failure, "");
        EXPECT_EQ(played.ends, c.ends);
        EXPECT_EQ(played.recordDifference, "");
        // A report went out from every client that reached its result, and from no other.
        for (size_t i = 0; i < played.ends.size(); ++i)
            EXPECT_EQ(played.clients.at(i).values.count("stars (slots as digits)"), c.ends[i] == result ? 1u : 0u)
                << "client " << i;
    }
}

TEST(BattleAgreement, AValueOneClientAloneChangedIsNamedWithItsFrame) {
    BattleOptions options = Options(BattleKind::Stage, 1, 0, 0, 0);
    options.onFrame = [](int client, long frame) {
        if (client == 2 && frame == 200) ArenaReferee::Instance()->AddDamageLog({"Hit", "User3", "NPCX", 100, -7});
    };
    const BattleResult result = battle_agreement::PlayBattle(options);
    ASSERT_EQ(result.failure, "");
    EXPECT_FALSE(result.agreed);
    // The extra hit counts for its source, which sorts before its target's "taken".
    EXPECT_EQ(result.difference.rfind("damage User3: client 0 = ", 0), 0u) << result.difference;
    ASSERT_EQ(result.clients.size(), 3u);
    auto value = [&](size_t client, const std::string& key) {
        const auto& values = result.clients[client].values;
        return values.count(key) ? values.at(key) : int64_t{0};
    };
    EXPECT_EQ(value(2, "damage User3"), value(0, "damage User3") - 7);
    ASSERT_EQ(result.clients[2].changedAt.count("damage User3"), 1u);
    EXPECT_GE(result.clients[2].changedAt.at("damage User3"), 200);
    EXPECT_EQ(value(2, "taken NPCX"), -7);
    EXPECT_EQ(value(0, "taken NPCX"), 0);
    EXPECT_NE(battle_agreement::Describe(options, result).find("DISAGREED"), std::string::npos);
}

}  // namespace
