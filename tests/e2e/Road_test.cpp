// The player's road end to end on the local stack (the stand-in game server, the content server with the
// fixture master data and packs, the realtime and the chat services, each on a free loopback port): new
// players start the client on fresh data folders and go through start-up, title, terms, log-in with a new
// account, the downloads and character creation to their own room; then a battle of as many client
// engines on the same stack's realtime service and game server is played to its verdict by the fighters'
// own AI, and every client must end with the same totals as the others and as the stand-in recorded.
// Each step is logged as it is reached, so a failure names the step where the road stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "game/startup/ClientApp.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/testing/TestEngine.h"
#include "tools/battle_agreement/BattleAgreement.h"
#include "tools/local_stack/LocalStack.h"

namespace {

void Step(const std::string& line) {
    std::cout << "road: " << line << std::endl;
}

// Where one client's run stopped: the last scene it showed and the last box.
struct RoadEnd {
    int code = -1;
    bool inRoom = false;
    std::string lastScene, lastBox;
};

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        LocalStack::Options options;
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.workFolder = work.Path() / "stack";
        auto started = LocalStack::Start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        stack = std::move(started).value();
        Step("local stack up: game server port " + std::to_string(stack->GameServerPort()) + ", realtime " +
             stack->RealtimeAddress() + ", chat " + stack->ChatAddress());
    }

    // One new player's client from the boot scene to its own room, in virtual time.
    RoadEnd ToTheRoom(const std::string& player) {
        const std::filesystem::path device = work.Path() / player;
        platform::files::CreateFolders(device);
        platform::files::WriteText(device / "Global.txt", stack->ClientConfig());
        ClientAppOptions options;
        options.dataFolder = device;
        options.realTime = false;
        options.maxFrames = 40000;
        options.autoLogin = true;
        options.deviceID = "road-" + player;
        options.logToStderr = false;
        options.randomSeed = 7;
        RoadEnd end;
        options.output = [&](const std::string& line) {
            if (line.rfind("scene ", 0) == 0) {
                end.lastScene = line.substr(6);
                Step(player + " reached " + end.lastScene);
            }
            if (line.rfind("box ", 0) == 0) end.lastBox = line.substr(4);
        };
        std::unique_ptr<platform::LogCapture> log;
        options.stopRequested = [&] { return log && log->AnyContains("Room ready for "); };
        {
            ClientApp app(options);
            log = std::make_unique<platform::LogCapture>(&app.GetEngine().LogSinks());
            end.code = app.Run();
            end.inRoom = log->AnyContains("Room ready for ");
            log.reset();
        }
        if (!end.inRoom)
            Step(player + " stopped in " + end.lastScene + " (exit code " + std::to_string(end.code) +
                 ", last box: " + (end.lastBox.empty() ? "none" : end.lastBox) + ")");
        return end;
    }

    // The players' roads to their rooms, then where the road ends on this build.
    void Players(const std::vector<std::string>& players) {
        const int accountsBefore = stack->Game().CallCount("CreateAvatar");
        for (const std::string& player : players) {
            const RoadEnd end = ToTheRoom(player);
            ASSERT_TRUE(end.inRoom) << player << " stopped in " << end.lastScene << ", last box " << end.lastBox;
            EXPECT_EQ(end.code, ClientApp::kFinished);
            EXPECT_EQ(end.lastScene, "5_MyRoom");
        }
        EXPECT_EQ(stack->Game().CallCount("CreateAvatar"), accountsBefore + static_cast<int>(players.size()));
        // The 3D lobby comes next on the road, and with it the quest window and the room made there.
        Step("stopped at the players' rooms (5_MyRoom): the 3D lobby \"8_Lobby\" is not built yet; the battle "
             "below runs on client engines of its own");
    }

    battle_agreement::BattleResult Battle(battle_agreement::BattleKind kind) {
        battle_agreement::BattleOptions options;
        options.kind = kind;
        options.seed = 11;
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.realtimeAddress = stack->RealtimeAddress();
        options.gameServer = &stack->Game();
        options.log = [](const std::string& line) { Step("battle: " + line); };
        battle_agreement::BattleResult result = battle_agreement::PlayBattle(options);
        Step(battle_agreement::Describe(options, result));
        return result;
    }

    platform::testing::TempFolder work{"e2e-road"};
    std::unique_ptr<LocalStack> stack;
};

TEST_F(Road, ThreeNewPlayersReachTheirRoomsAndAStageBattleAgreesOnEveryClientAndTheStandIn) {
    const auto started = std::chrono::steady_clock::now();
    Players({"P1", "P2", "P3"});
    if (HasFatalFailure()) return;
    const battle_agreement::BattleResult result = Battle(battle_agreement::BattleKind::Stage);
    ASSERT_EQ(result.failure, "");
    EXPECT_TRUE(result.agreed) << result.difference;
    EXPECT_EQ(result.recordDifference, "");
    EXPECT_EQ(result.clients.size(), 3u);
    EXPECT_GE(stack->Game().CallCount("ExitBattle"), 3);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 120);
}

TEST_F(Road, TwoNewPlayersReachTheirRoomsAndARankedBattleEndsWithOneVerdict) {
    const auto started = std::chrono::steady_clock::now();
    Players({"R1", "R2"});
    if (HasFatalFailure()) return;
    const battle_agreement::BattleResult result = Battle(battle_agreement::BattleKind::Ranked);
    ASSERT_EQ(result.failure, "");
    EXPECT_TRUE(result.agreed) << result.difference;
    EXPECT_EQ(result.recordDifference, "");
    EXPECT_EQ(stack->Game().CallCount("ExitPvP"), 2);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 120);
}

}  // namespace
