/*
 * Starts real stacks from the source tree's fixtures and checks what a client would be told
 * against what is running. One test compares the client information and the published files with
 * the content server, one provokes start failures and reads their reasons, and one runs two stacks
 * together. Each stack gets a work folder of its own and, unless a test sets one, ephemeral ports,
 * so they do not collide by accident.
 */
#include "tools/local_stack/LocalStack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/server/DeEncode.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/AccountFunctions.h"

namespace {

// The fixtures path is built from the source folder set at compile time, so the tests do not
// depend on the current directory.
LocalStack::Options FixtureOptions(const std::filesystem::path& work) {
    LocalStack::Options options;
    options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
    options.workFolder = work;
    return options;
}

}  // namespace

TEST(LocalStack, TheGameServerNamesTheContentServerAndItsArchive) {
    // Declared before the stack, so it is destroyed after it and the servers are gone when the
    // folder is removed.
    platform::testing::TempFolder work("stack");
    auto stack = LocalStack::Start(FixtureOptions(work.Path()));
    ASSERT_TRUE(stack.ok()) << stack.error();
    LocalStack& s = **stack;

    // The lambda returns a copy, so the checks below read it without holding the world lock.
    const APIData::ClientInfo info =
        s.Game().WithWorld([](GameWorld& w) { return w.Part<AccountWorld>().clientInfo; });
    EXPECT_EQ(info.fileurl, s.Content().FileUrl());
    EXPECT_EQ(info.cdnurl, s.Content().FileUrl());
    EXPECT_EQ(info.game_server_version, "0.8.2");
    EXPECT_EQ(info.RelayRealtimeAppID, "local-realtime");
    // The options asked for port 0, so a positive number shows that the port in use is reported.
    EXPECT_GT(s.Realtime().Port(), 0);
    EXPECT_EQ(info.RelayChatAppID, "local-chat");
    EXPECT_GT(s.Chat().Port(), 0);
    const std::filesystem::path archive =
        s.Game().WithWorld([](GameWorld& w) { return w.clientDataArchive; });
    EXPECT_EQ(archive, s.Content().ClientDataFile());
    EXPECT_TRUE(platform::files::Exists(archive));
    const std::filesystem::path packs = s.Content().Files().Root() / "android";
    EXPECT_TRUE(platform::files::Exists(packs / "android")) << "the manifest pack";
    EXPECT_TRUE(platform::files::Exists(packs / "avatar"));

    const platform::Json config = platform::Json::parse(s.ClientConfig());
    EXPECT_EQ(config["game_server_address"], "127.0.0.1");
    EXPECT_EQ(config["game_server_port"], std::to_string(s.GameServerPort()));
}

TEST(LocalStack, StartingFailsWithTheReason) {
    platform::testing::TempFolder work("stack");
    LocalStack::Options missing = FixtureOptions(work.Path());
    // Reading the master data is the first step that needs the fixtures, so the start ends there,
    // before a game server exists.
    missing.fixtures = work.Path() / "no-fixtures";
    auto none = LocalStack::Start(missing);
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("the master data does not build"), std::string::npos) << none.error();

    auto first = LocalStack::Start(FixtureOptions(work.Path() / "a"));
    ASSERT_TRUE(first.ok()) << first.error();
    LocalStack::Options busy = FixtureOptions(work.Path() / "b");
    // The first stack stays alive and holds this port. Its separate work folder leaves the port as
    // the only thing the two share.
    busy.gameServerPort = (*first)->GameServerPort();
    auto second = LocalStack::Start(busy);
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().find("the game server cannot listen on 127.0.0.1:"), std::string::npos)
        << second.error();
}

TEST(LocalStack, TwoStacksRunSideBySideAndEachNamesItsOwnRealtimePort) {
    platform::testing::TempFolder work("stack");
    auto first = LocalStack::Start(FixtureOptions(work.Path() / "a"));
    // Both are started before either is checked, so they really run at the same time.
    auto second = LocalStack::Start(FixtureOptions(work.Path() / "b"));
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    for (LocalStack* s : {first->get(), second->get()}) {
        const APIData::ClientInfo info =
            s->Game().WithWorld([](GameWorld& w) { return w.Part<AccountWorld>().clientInfo; });
        // Joined with a colon, the two fields must equal the service's own "host:port", which ties
        // each stack to its own service.
        EXPECT_EQ(info.ca_server_address + ":" + info.ca_server_port, s->RealtimeAddress());
    }
    EXPECT_NE((*first)->Realtime().Port(), (*second)->Realtime().Port());

    LocalStack::Options busy = FixtureOptions(work.Path() / "c");
    // The realtime service starts before the game server listens, so this clash is the one
    // reported. Its reason is passed on without a prefix, which is why the whole text can be
    // compared.
    busy.realtimePort = (*first)->Realtime().Port();
    auto third = LocalStack::Start(busy);
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.error(),
              "the realtime service cannot listen on 127.0.0.1:" + std::to_string(busy.realtimePort));
}
