/*
 * Exercises the account functions through real requests: the fixture's `Call` sends a parameter
 * map by `ServerUtil::RESTCall`, steps the engine until the task ends and parses the reply. What
 * replies do not show is read or set directly in the world by `server.WithWorld`. Calls share a
 * session until `ExpireSessions`, so the latest log-in decides which account they act for. The
 * stand-alone test works without the fixture and starts two servers, one after the other, over the
 * same work folder.
 */
#include "tools/game_server/AccountFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/core/Files.h"
#include "platform/core/ServiceToken.h"
#include "platform/testing/TestEngine.h"
#include "tools/content_server/ContentServer.h"
#include "tools/game_server/GameServer.h"
#include "tools/game_server/StandAlone.h"

namespace {

using platform::Json;

// Sends parameter maps the client would never build, through the client's own transport.
class AccountFunctionsTest : public ::testing::Test {
protected:
    AccountFunctionsTest() {
        RegisterAccountFunctions(server);
        // The fixed clock makes times exact: `GetServerTime` answers 42, and credential lifetimes
        // count from second 0, as 42 / 1000 is 0.
        server.WithWorld([](GameWorld& world) { world.clock = [] { return int64_t{42}; }; });
    }

    // A refusal by a function is still a successful transfer: it arrives as a record with an
    // errorCode, so `IsFailed` has to be false even in the tests of bad input. Text that does not
    // parse comes back as a null value.
    Json Call(const std::string& function, Json param) {
        auto output = std::make_shared<ServerResponseObject>();
        platform::TaskHandle handle = engine->Tasks().Start(ServerUtil::RESTCall(
            server.Gateway(), function, std::make_shared<Json>(std::move(param)), output));
        EXPECT_TRUE(engine.StepUntilReal([&] { return !handle.IsRunning(); }));
        EXPECT_FALSE(output->IsFailed) << output->Result;
        auto reply = platform::ParseJson(output->Result);
        return reply ? *reply : Json();
    }

    // The empty seqID makes `Login` create an account bound to device "d" and tie the session to
    // it. The result is the seqID, not the UID.
    std::string NewAccount() {
        Json reply = Call("Login", {{"userCache", {{"seqID", ""}, {"deviceID", "d"}, {"publicID", ""}}}});
        return reply["userDataCache"]["seqID"];
    }

    // Members are destroyed in reverse order, so the engine that runs the requests goes before the
    // server they are sent to.
    GameServer server;
    platform::testing::TestEngine engine;
};

TEST_F(AccountFunctionsTest, MalformedRequestsAreRefusedWithACode) {
    const std::string seqID = NewAccount();
    const Json look = {
        {"gender", 0}, {"voiceID", "1"}, {"faceID", "1"}, {"hairID", "1"}, {"hairColorID", "1"}};
    Json badGender = look;
    badGender["gender"] = 5;
    struct Case {
        const char* what;
        std::string function;
        Json param;
        int errorCode;
    };
    // The session is already logged in, so "nobody" gets -3 for matching neither id of the
    // session's account. The cases that name `seqID` pass that check and reach the one for the
    // name or the look, which answers -1.
    const Case cases[] = {
        {"log-in without a device record", "Login", Json::object(), -1},
        {"log-in with a device record that is text", "Login", {{"userCache", "seq"}}, -1},
        {"log-in with a device record of numbers", "Login", {{"userCache", {{"seqID", 7}}}}, -1},
        {"character for an unknown account",
         "CreateAvatar",
         {{"UID", "nobody"}, {"name", "a"}, {"avatar", look}},
         -3},
        {"character without a name", "CreateAvatar", {{"UID", seqID}, {"avatar", look}}, -1},
        {"character with a gender that is neither",
         "CreateAvatar",
         {{"UID", seqID}, {"name", "a"}, {"avatar", badGender}},
         -1},
        {"character without a look",
         "CreateAvatar",
         {{"UID", seqID}, {"name", "a"}, {"avatar", "pretty"}},
         -1},
        {"transfer code for an unknown account", "GetTransferID", {{"UID", "nobody"}}, -3},
        {"transfer with a code that is a number", "UseTransferID", {{"transferID", 12}}, -4},
        {"name change for an unknown account", "ChangeName", {{"UID", "nobody"}, {"newName", "a"}}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json reply = Call(c.function, c.param);
        // The fallback 0 matches no expected code, so a reply without an errorCode fails as well.
        EXPECT_EQ(reply.value("errorCode", 0), c.errorCode) << reply.dump();
        EXPECT_FALSE(reply.value("result", std::string()).empty());
    }
    // Only the account made at the start exists, so none of the refused log-ins created one.
    server.WithWorld([](GameWorld& world) { EXPECT_EQ(world.Part<AccountWorld>().accounts.size(), 1u); });
}

TEST_F(AccountFunctionsTest, AccountIdsCannotBeGuessedNorUsedFromAnotherDevice) {
    const std::string first = NewAccount();
    const std::string second = NewAccount();
    EXPECT_NE(first, second);
    // A seqID is "seq-" and 32 hex digits, 36 characters in all.
    EXPECT_GE(first.size(), 32u);
    // The seqID is right but the device is "e" instead of "d". The answer is the same -3 as for an
    // unknown account, so it does not reveal that the seqID exists.
    const Json other =
        Call("Login", {{"userCache", {{"seqID", first}, {"deviceID", "e"}, {"publicID", ""}}}});
    EXPECT_EQ(other["errorCode"], -3);
    // The session was last bound to the second account; a log-in with the first one's seqID and
    // device still works, as `Login` does not depend on the earlier binding.
    const Json own = Call("Login", {{"userCache", {{"seqID", first}, {"deviceID", "d"}, {"publicID", ""}}}});
    EXPECT_EQ(own["errorCode"], 0);
}

TEST_F(AccountFunctionsTest, TheLogInHandsOutTheServicesCredentialForItsAccountOnly) {
    // Without the services' secret the reply carries none.
    EXPECT_FALSE(Call("Login", {{"userCache", {{"seqID", ""}, {"deviceID", "d"}, {"publicID", ""}}}})
                     .contains("serviceToken"));
    server.WithWorld([](GameWorld& world) {
        world.Part<AccountWorld>().serviceSecret = "shared";
        world.Part<AccountWorld>().serviceTokenSeconds = 600;
    });
    const Json reply = Call("Login", {{"userCache", {{"seqID", ""}, {"deviceID", "d"}, {"publicID", ""}}}});
    const std::string token = reply.value("serviceToken", "");
    // The log-in reply names the seqID but not the UID, and the credential is made for the UID, so
    // that is looked up in the world.
    const std::string uid = server.WithWorld([&](GameWorld& world) {
        return world.Part<AccountWorld>().FindBySeqID(reply["userDataCache"]["seqID"])->uid;
    });
    std::string why;
    // The credential expires at second 0 + 600. It holds at 0 and is already refused at exactly
    // 600; a UID that differs by one character is refused at any time.
    EXPECT_TRUE(platform::CheckServiceToken("shared", uid, token, 0, why)) << why;
    EXPECT_FALSE(platform::CheckServiceToken("shared", uid + "x", token, 0, why));
    EXPECT_FALSE(platform::CheckServiceToken("shared", uid, token, 600, why));
    EXPECT_EQ(why, "the credential has expired");
    // The reply carries the signed credential, never the secret it was signed with.
    EXPECT_EQ(reply.dump().find("shared"), std::string::npos);
}

TEST_F(AccountFunctionsTest, EveryCallActsForItsSessionsAccountWhoseSecretIsNotItsUID) {
    const std::string otherSeqID = NewAccount();
    // Ends the session that made the other account, so the calls below run in one that has logged
    // in `seqID`'s account alone.
    server.ExpireSessions();
    const std::string seqID = NewAccount();
    // No "UID" is sent, so the account can only come from the session.
    const Json named = Call("ChangeName", {{"newName", "甲"}});
    ASSERT_EQ(named["errorCode"], 0) << named.dump();
    const std::string uid = named["UID"];
    EXPECT_NE(uid, seqID);
    EXPECT_EQ(named.dump().find(seqID), std::string::npos) << "a reply shows the UID, never the secret";
    const std::string otherUID = server.WithWorld(
        [&](GameWorld& world) { return world.Part<AccountWorld>().FindBySeqID(otherSeqID)->uid; });

    // Naming another account, by either id, acts for nobody.
    const Json look = {
        {"gender", 0}, {"voiceID", "1"}, {"faceID", "1"}, {"hairID", "1"}, {"hairColorID", "1"}};
    for (const Json& param : {Json{{"UID", otherUID}, {"newName", "乙"}}, Json{{"UID", otherSeqID}, {"newName", "乙"}}})
        EXPECT_EQ(Call("ChangeName", param)["errorCode"], -3) << param.dump();
    // Name and look are both complete, which leaves the foreign seqID as the only ground for
    // refusal.
    EXPECT_EQ(Call("CreateAvatar", {{"UID", otherSeqID}, {"name", "乙"}, {"avatar", look}})["errorCode"], -3);
    EXPECT_EQ(Call("GetTransferID", {{"UID", otherUID}})["errorCode"], -3);
    // Its own, by either id, acts for it.
    EXPECT_EQ(Call("ChangeName", {{"UID", uid}, {"newName", "丙"}})["errorCode"], 0);
    EXPECT_EQ(Call("CreateAvatar", {{"UID", seqID}, {"name", "丙"}, {"avatar", look}})["errorCode"], 0);

    // A new session that logged in nothing acts for nobody, whatever the call names.
    server.ExpireSessions();
    EXPECT_EQ(Call("ChangeName", {{"UID", uid}, {"newName", "丁"}})["errorCode"], -3);
    server.WithWorld([&](GameWorld& world) {
        AccountWorld& accounts = world.Part<AccountWorld>();
        // "丙" is the last name an accepted call set. "丁" came from a session without a log-in, and
        // the "乙" calls named the other account, which still has neither name nor look.
        EXPECT_EQ(accounts.Find(uid)->name, "丙");
        EXPECT_EQ(accounts.Find(otherUID)->name, "");
        EXPECT_FALSE(accounts.Find(otherUID)->avatar);
    });
}

TEST(StandAloneGameServer, ServesTheFixtureArchiveAndKeepsItsAccountsAcrossRestarts) {
    platform::testing::TempFolder work("stand-alone");
    StandAlone::Options options;
    options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
    options.workFolder = work.Path();
    platform::testing::TestEngine engine;
    auto call = [&](GameServer& server, const std::string& function, Json param) {
        auto output = std::make_shared<ServerResponseObject>();
        platform::TaskHandle handle = engine->Tasks().Start(ServerUtil::RESTCall(
            server.Gateway(), function, std::make_shared<Json>(std::move(param)), output));
        EXPECT_TRUE(engine.StepUntilReal([&] { return !handle.IsRunning(); }));
        return output->Result;
    };
    const Json device = {{"seqID", ""}, {"deviceID", "d"}, {"publicID", ""}};
    // Declared outside the block because it is all that the second half needs from the first
    // server, which is destroyed at the end of the block before its successor opens the same
    // folder.
    std::string seqID;
    {
        GameServer server({.listenAtOnce = false});
        ASSERT_TRUE(StandAlone::Serve(server, options));
        const auto archive = platform::files::ReadText(work.Path() / "clientData.zip");
        ASSERT_TRUE(archive);
        // The MD5 is checked against the archive file that `Serve` left in the work folder.
        EXPECT_EQ(call(server, "GetClientDataMD5", Json::object()), DeEncode::GetMd5Hash(*archive));
        auto reply = platform::ParseJson(call(server, "Login", {{"userCache", device}}));
        ASSERT_TRUE(reply);
        seqID = (*reply)["userDataCache"]["seqID"];
    }
    GameServer restarted({.listenAtOnce = false});
    ASSERT_TRUE(StandAlone::Serve(restarted, options));
    Json again = device;
    // With a seqID set, `Login` cannot fall back on making a new account: it finds the kept one
    // with device "d" or answers -3.
    again["seqID"] = seqID;
    auto reply = platform::ParseJson(call(restarted, "Login", {{"userCache", again}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["errorCode"], 0);
    EXPECT_EQ((*reply)["userDataCache"]["seqID"], seqID);
}

TEST_F(AccountFunctionsTest, ANewTransferCodeReplacesTheAccountsOldOne) {
    const std::string seqID = NewAccount();
    const std::string first = Call("GetTransferID", {{"UID", seqID}})["transferID"];
    const std::string second = Call("GetTransferID", {{"UID", seqID}})["transferID"];
    EXPECT_NE(first, second);
    EXPECT_EQ(second.size(), 10u);
    // The second request erased the first code, so this one is unknown and changes nothing.
    EXPECT_EQ(Call("UseTransferID", {{"transferID", first}}).value("errorCode", 0), -4);
    // No "UID" is needed, as the code alone leads to the account. It moves to device "e" and keeps
    // its seqID.
    EXPECT_EQ(Call("UseTransferID", {{"transferID", second}, {"deviceID", "e"}})["seqID"], seqID);
}

TEST_F(AccountFunctionsTest, TheClientInformationNamesTheContentServerOnceAttached) {
    Json before = Call("GetClientInfo", Json::object());
    // The address is empty until `PointClientInfoAt` sets it; the next request shows the change
    // without registering the functions again.
    EXPECT_EQ(before["fileurl"], "");
    EXPECT_EQ(before["game_server_version"], "0.8.2");
    EXPECT_EQ(before["errorCode"], 0);

    platform::testing::TempFolder folder("content");
    ContentServer content(folder.Path());
    PointClientInfoAt(server, content);
    Json after = Call("GetClientInfo", Json::object());
    EXPECT_EQ(after["fileurl"], content.FileUrl());
    EXPECT_EQ(after["cdnurl"], content.FileUrl());
    // The clock's milliseconds are passed on as they are, without the division by 1000 that the
    // credential's expiry goes through.
    EXPECT_EQ(Call("GetServerTime", Json::object())["timeTicks"], 42);
}

}  // namespace
