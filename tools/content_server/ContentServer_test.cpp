/*
 * Publishes archives and pictures to a loopback content server, fetches them through the engine's
 * HTTP client and compares the bytes with the files on disk. The first test also attaches the
 * content server to a game server and asks that server for the archive's MD5 after each of two
 * publishes. A request is started, the engine is stepped until it is done, and only then is its
 * answer read.
 */
#include "tools/content_server/ContentServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/core/Files.h"
#include "platform/engine/Http.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/GameServer.h"

namespace {

// What the client's fingerprint request answers, through the real transport.
std::string AskFingerprint(platform::testing::TestEngine& engine, GameServer& server) {
    auto output = std::make_shared<ServerResponseObject>();
    auto param = std::make_shared<platform::Json>(platform::Json{{"UID", "none"}});
    auto handle =
        engine->Tasks().Start(ServerUtil::RESTCall(server.Gateway(), "GetClientDataMD5", param, output));
    EXPECT_TRUE(engine.StepUntilReal([&] { return !handle.IsRunning(); }));
    EXPECT_FALSE(output->IsFailed) << output->Result;
    return output->Result;
}

TEST(ContentServerTest, GameServerNamesTheFingerprintOfWhatIsPublished) {
    platform::testing::TestEngine engine;
    platform::testing::TempFolder root("content");
    GameServer server;
    ContentServer content(root.Path());
    content.AttachTo(server);

    ASSERT_TRUE(content.PublishTables({{"Item.json", "[]"}}, BuildSettings()));
    // The expected MD5 is taken from the file as it lies on disk, so the check does not depend on
    // how the archive is built.
    const auto first = platform::files::ReadBytes(content.ClientDataFile()).value();
    EXPECT_EQ(AskFingerprint(engine, server), DeEncode::GetMd5Hash(first));

    // The archive is served at its fixed path under the base address.
    auto request = engine->Http().Get(content.FileUrl() + "table/clientData.zip?r=7");
    ASSERT_TRUE(engine.StepUntilReal([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Bytes(), first);
    // One request, although it carried `?r=7`: the query does not split the count, and asking for
    // the fingerprint fetches nothing from the content server.
    EXPECT_EQ(content.ClientDataRequests(), 1);

    ASSERT_TRUE(content.PublishTables({{"Item.json", "[{\"id\":1}]"}}, BuildSettings()));
    const auto second = platform::files::ReadBytes(content.ClientDataFile()).value();
    // Without this the last check would prove little: with equal archives, an MD5 remembered from
    // the first publish would pass as well.
    ASSERT_NE(second, first);
    EXPECT_EQ(AskFingerprint(engine, server), DeEncode::GetMd5Hash(second));
}

TEST(ContentServerTest, ServesPublishedBannerPictures) {
    platform::testing::TestEngine engine;
    platform::testing::TempFolder root("content");
    ContentServer content(root.Path());
    const std::filesystem::path fixtures =
        std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/content/banner";
    ASSERT_TRUE(content.PublishBanners(fixtures));

    auto request = engine->Http().Get(content.BannerUrl("loading1.png"));
    auto missing = engine->Http().Get(content.BannerUrl("none.png"));
    // Both requests run side by side, so one wait covers them; the unknown name has to finish with
    // a 404 too.
    ASSERT_TRUE(engine.StepUntilReal([&] { return request->IsDone() && missing->IsDone(); }));
    EXPECT_EQ(request->Bytes(), platform::files::ReadBytes(fixtures / "loading1.png").value());
    EXPECT_EQ(missing->Status(), 404);
    EXPECT_EQ(content.BannerRequests("loading1.png"), 1);
}

}  // namespace
