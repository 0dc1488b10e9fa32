/*
 * Each test embeds a server in-process and connects a client rig to its Address over loopback. One
 * runs the shared battle room scenario, the other expects a connection to be turned down with a
 * specific error code.
 */
#include "tools/realtime_server/RealtimeServer.h"

#include <gtest/gtest.h>

#include "platform/testing/MultiplayerRig.h"
#include "platform/testing/MultiplayerScenario.h"

namespace {

TEST(RealtimeServerTest, TheBattleRoomScenarioPassesOverEnetOnLoopback) {
    // Port 0 takes a free port, so a run does not collide with a server already using a fixed one.
    auto server = RealtimeServer::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    EXPECT_GT((*server)->Port(), 0);
    platform::testing::MultiplayerRig rig(3, (*server)->Address());
    EXPECT_EQ(platform::testing::RunBattleRoomScenario(rig), "");
}

TEST(RealtimeServerTest, AClientOfAnotherApplicationIsRefused) {
    auto server = RealtimeServer::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    platform::testing::MultiplayerRig rig(1, (*server)->Address());
    struct Failures : platform::net::MultiplayerCallbacks {
        int code = 0;
        void ConnectFailed(int c) override { code = c; }
    } failures;
    rig.Client(0).AddCallbackTarget(&failures);
    rig.Client(0).Settings().appId = "";
    ASSERT_TRUE(rig.Client(0).ConnectToService("0.1"));
    // A true result from ConnectToService is not the final answer: the refusal arrives later
    // through ConnectFailed, so the rig is stepped until code leaves its initial 0.
    ASSERT_TRUE(rig.StepUntil([&] { return failures.code != 0; }, 5000));
    EXPECT_EQ(failures.code, platform::net::ErrorCode::InvalidApplication);
}

}  // namespace
