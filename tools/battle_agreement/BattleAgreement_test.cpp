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
