/*
 * Runs the host in-process with real clients over loopback: once through the whole chat scenario,
 * and once with the service destroyed under a connected client.
 */
#include "tools/chat_server/ChatServerHost.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/testing/ChatRig.h"
#include "platform/testing/ChatScenario.h"

namespace {

using platform::testing::ChatRig;

TEST(ChatServerHostTest, TheChatScenarioPassesOverEnetOnLoopback) {
    auto server = ChatServerHost::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    // Port 0 was asked for, so a positive number shows that the host reports the port it really
    // got.
    EXPECT_GT((*server)->Port(), 0);
    ChatRig rig(3, (*server)->Address());
    EXPECT_EQ(platform::testing::RunChatScenario(rig), "");
}

TEST(ChatServerHostTest, AServiceThatStopsIsReportedAsADisconnection) {
    platform::LogRouter quiet;
    quiet.SetEchoToStderr(false);
    platform::Log::SetRouter(&quiet);
    auto server = ChatServerHost::Start(
        {.host = "127.0.0.1", .port = 0, .tokenSecret = platform::testing::kTestServiceSecret});
    ASSERT_TRUE(server) << server.error();
    ChatRig rig(1, (*server)->Address());
    ASSERT_TRUE(rig.ConnectAll());
    (*server).reset();
    // ENet gives up on a silent peer within seconds; the rounds wait a millisecond each at least.
    EXPECT_TRUE(rig.StepUntil([&] { return rig.Reports(0).disconnected == 1; }, 60000));
    EXPECT_FALSE(rig.Client(0).CanChat());
    // The router is a local that Log holds by pointer, so it has to be taken out before it goes
    // out of scope.
    platform::Log::SetRouter(nullptr);
}

}  // namespace
