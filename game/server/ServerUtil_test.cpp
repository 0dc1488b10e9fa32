/*
 * Drives the client's server calls against a GameServer listening on loopback, and checks both
 * what the server received and what the caller got back. A call adds UID and token to its
 * parameters, opens a session when the gateway has none, sends under that session's key and
 * unwraps the reply into a ServerResponseObject. The fixture steps the engine until the task ends,
 * since replies arrive on other threads, and sessions and token counter live with the current
 * engine, so a fresh one starts empty. Forced replies are queued per function and used up one at a
 * time, so they must be set after any helper that makes the same call. The last two tests skip the
 * network and hand a reply body straight to ReadReply.
 */
#include "game/server/ServerUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "platform/core/Base64.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/TestEngine.h"
#include "tests/support/HeapPeak.h"
#include "tools/game_server/GameServer.h"

namespace {

using platform::Json;
using platform::LogLevel;
using Output = std::shared_ptr<ServerResponseObject>;

// A fixed world clock puts this number in the GetServerTime record as "timeTicks", so the first
// test can compare the whole reply text.
constexpr int64_t kServerTime = 1500000000123;

// The expected successor of a token. The sum is done unsigned because signed overflow is
// undefined: 2147483647 becomes -2147483648 and -1 becomes 0.
int32_t Next(int32_t token) {
    return static_cast<int32_t>(static_cast<uint32_t>(token) + 1u);
}

// Keys come back in the order the Json holds them, which lets tests check the order on the wire as
// well as the names. Text that is not a JSON object gives an empty list, so a bad body shows up as
// a failed comparison and not as an exception.
std::vector<std::string> KeysOf(const std::string& jsonText) {
    std::vector<std::string> keys;
    auto json = platform::ParseJson(jsonText);
    if (!json || !json->is_object()) return keys;
    for (auto it = json->begin(); it != json->end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// `server` is declared before `engine`, so the engine is destroyed first and its tasks are gone
// before the server they talk to.
class ServerUtilTest : public ::testing::Test {
protected:
    ServerUtilTest() {
        PointConfigAt(server.Port());
        server.WithWorld([](GameWorld& world) { world.clock = [] { return kServerTime; }; });
        // Answers with the parameters it received, as a reply record.
        server.Register("Echo",
                        [](const GameServer::Call& call) { return GameServer::Reply::Record(call.param); });
    }
    // Some tests install a clock that refers to a local variable of the test body. That variable
    // is already gone here, so the clock must be dropped before anything asks for the time again.
    ~ServerUtilTest() override { platform::DateTime::SetClock({}); }

    // Writes the configuration from which the default gateway is built; the port is stored as
    // text, not as a number. It can be called again within a test to send later calls to another
    // server.
    void PointConfigAt(int port) {
        ASSERT_TRUE(engine->PersistentData().WriteText(
            "Global.txt",
            R"({"game_server_address":"127.0.0.1","game_server_port":")" + std::to_string(port) + R"("})"));
    }

    // The parameters are shared with the call, which changes them in place, so a test that keeps
    // the pointer can see the UID and token that were added.
    static std::shared_ptr<Json> Param(Json value = Json::object()) {
        return std::make_shared<Json>(std::move(value));
    }

    // Runs a task to its end, stepping frames while the server answers on its own threads.
    void Run(platform::Task task) {
        // The handle is what tells that the task ended. A failed ASSERT leaves only this helper,
        // so a call that never ends is reported here and the test goes on with `output` as it then
        // stands.
        platform::TaskHandle handle = engine->Tasks().Start(std::move(task));
        ASSERT_TRUE(engine.StepUntilReal([&] { return !handle.IsRunning(); }));
    }

    Output Call(const std::string& function, std::shared_ptr<Json> param = Param()) {
        auto output = std::make_shared<ServerResponseObject>();
        Run(ServerUtil::RESTCall(function, std::move(param), output));
        return output;
    }

    // Sessions are stored by gateway text, so this must equal what the client builds from the
    // configuration, closing slash included.
    std::string Host() const { return server.Gateway(); }

    // A session stored by one ordinary call.
    void OpenSession() {
        // Opens a session only when none is live; otherwise it is one plain call. Calls and log
        // are cleared afterwards, so counts in a test cover only what follows. Force a
        // GetServerTime reply after this helper, never before, or this call would use it up.
        auto output = Call("GetServerTime");
        ASSERT_FALSE(output->IsFailed) << output->Result;
        ASSERT_TRUE(ServerUtil::GetSession(Host()));
        server.ClearCalls();
        engine.Log().Clear();
    }

    GameServer server;
    platform::testing::TestEngine engine;
};

TEST_F(ServerUtilTest, FirstCallOpensASessionUnderTheFixedKeyThenSendsWithTheNextToken) {
    auto output = Call("GetServerTime");
    EXPECT_FALSE(output->IsFailed);
    EXPECT_FALSE(output->IsDisconnect);
    EXPECT_FALSE(output->Status);
    // The whole record is compared as text, so field order and the absence of spaces count too.
    EXPECT_EQ(output->Result, R"({"errorCode":0,"result":"","timeTicks":1500000000123})");

    auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 2u);
    const auto& create = calls[0];
    const auto& call = calls[1];
    EXPECT_EQ(create.function, "CreateSession");
    EXPECT_FALSE(create.withSession);
    // Without a session there is no "sessionID" member, which is how the server knows to decipher
    // with the fixed key and not with a session's.
    EXPECT_EQ(KeysOf(create.body), (std::vector<std::string>{"param"}));
    // The server deciphered it under the fixed key; so can we.
    const BuildSettings defaults;
    const std::string createCipher = platform::ParseJson(create.body)->at("param");
    EXPECT_EQ(DeEncode::Decrypt(createCipher, defaults.cryptKey, defaults.cryptIV), create.paramText);

    // The first token is random, so it is read from what the server received and the later one is
    // derived from it.
    const int32_t token = create.Param().at("token");
    EXPECT_EQ(create.paramText, R"({"token":)" + std::to_string(token) + "}");
    EXPECT_EQ(call.function, "GetServerTime");
    EXPECT_TRUE(call.withSession);
    EXPECT_EQ(KeysOf(call.body), (std::vector<std::string>{"sessionID", "param"}));
    // The session call draws its token first and the waiting call draws the next one. With 41 on
    // CreateSession, GetServerTime carries 42.
    EXPECT_EQ(call.paramText, R"({"token":)" + std::to_string(Next(token)) + "}");

    auto session = ServerUtil::GetSession(Host());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->ID, call.sessionID);
    EXPECT_EQ(session->name, Host());
    EXPECT_FALSE(session->Key.empty());
    EXPECT_TRUE(ServerUtil::IsLogin());

    for (const auto& c : calls) {
        EXPECT_EQ(c.Header("X-Parse-Application-Id"), defaults.sid);
        EXPECT_EQ(c.Header("X-Parse-REST-API-Key"), defaults.rest_id);
        EXPECT_EQ(c.Header("Content-Type"), "application/json;charset=utf-8");
    }
}

TEST_F(ServerUtilTest, TheServerSeesTheCallersKeysThenUidThenToken) {
    // `expectedBeforeToken` stops before the token because its value is not known when the table
    // is written. A row with `callerToken` set brings its own, so there the whole text can be
    // compared.
    struct Case {
        const char* what;
        std::string uid;
        Json param;
        std::string expectedBeforeToken;  // the parameter text up to the token, or whole when it holds one
        bool callerToken;
    };
    // The call appends only what is missing and leaves the caller's order alone. With UID "u-7",
    // {"b":1,"a":"x"} goes out as b, a, UID, token, while a caller's own UID or token stays where
    // it was. A null Json is treated as an empty object.
    const Case cases[] = {
        {"caller keys, then the player's UID", "u-7", Json::parse(R"({"b":1,"a":"x"})"),
         R"({"b":1,"a":"x","UID":"u-7",)", false},
        {"the caller's own UID wins", "u-7", Json::parse(R"({"UID":"mine","n":true})"),
         R"({"UID":"mine","n":true,)", false},
        {"no UID when the player has none", "", Json::object(), "{", false},
        {"nested values and the caller's token", "",
         Json::parse(R"({"token":5,"list":[1,"two"],"map":{"k":"v"}})"),
         R"({"token":5,"list":[1,"two"],"map":{"k":"v"}})", true},
        {"a null parameter object", "u-8", Json(), R"({"UID":"u-8",)", false},
    };
    for (const Case& c : cases) {
        ClientData::instance().UID = c.uid;
        auto param = Param(c.param);
        auto output = Call("Echo", param);
        ASSERT_FALSE(output->IsFailed) << c.what << ": " << output->Result;
        // The first row also opens the session, so it makes two requests and later rows one.
        // Taking the last call finds the Echo request in both cases.
        const auto calls = server.Calls();
        const std::string seen = calls.back().paramText;
        if (c.callerToken) {
            EXPECT_EQ(seen, c.expectedBeforeToken) << c.what;
        } else {
            // TOKEN() gives the last token issued, and that is the Echo call's because a session
            // call draws its own earlier.
            const int32_t token = ServerUtil::TOKEN();
            EXPECT_EQ(seen, c.expectedBeforeToken + R"("token":)" + std::to_string(token) + "}") << c.what;
        }
        // Changed in place, and the reply record is what was sent.
        EXPECT_EQ(platform::ToCompactText(*param), seen) << c.what;
        EXPECT_EQ(output->Result, seen) << c.what;
    }
}

TEST_F(ServerUtilTest, TheSessionCallCarriesThePlayersUidToo) {
    ClientData::instance().UID = "u-1";
    Call("GetServerTime");
    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(KeysOf(calls[0].paramText), (std::vector<std::string>{"UID", "token"}));
}

TEST_F(ServerUtilTest, AParameterMapSentAgainKeepsItsUidAndToken) {
    ClientData::instance().UID = "first";
    auto param = Param(Json::parse(R"({"k":"v"})"));
    Call("Echo", param);
    ClientData::instance().UID = "second";
    Call("Echo", param);
    const auto calls = server.Calls();
    // One CreateSession and two Echo requests. The first Echo left UID "first" and its token in
    // the shared map, so the second finds both present and adds nothing, though the player's UID
    // has changed. A caller wanting fresh values needs a fresh map.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].paramText, calls[2].paramText);
    EXPECT_EQ(calls[2].Param().at("UID"), "first");
}

TEST_F(ServerUtilTest, ASessionIsKeptFor3300SecondsAndReplacedAfter) {
    platform::DateTime now = platform::DateTime::FromParts(2017, 3, 9, 12, 0, 0);
    // The clock reads `now` through a reference, so changing the variable moves time for the
    // client at once and the test needs no waiting.
    platform::DateTime::SetClock([&] { return now; });
    OpenSession();
    const std::string firstID = ServerUtil::GetSession(Host())->ID;

    // The limit is inclusive: at an age of exactly 3300 s the session is still used, so no
    // CreateSession is sent.
    now = now.AddSeconds(3300);
    EXPECT_FALSE(Call("GetServerTime")->IsFailed);
    EXPECT_EQ(server.CallCount("CreateSession"), 0);

    now = now.AddSeconds(1);
    EXPECT_FALSE(Call("GetServerTime")->IsFailed);
    const auto calls = server.Calls();
    // One request comes from the call at 3300 s. At 3301 s the session has expired, which adds a
    // CreateSession and the call itself, now under a new session id.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].function, "CreateSession");
    EXPECT_NE(calls[2].sessionID, firstID);
    EXPECT_EQ(ServerUtil::GetSession(Host())->StartTime, now);
}

TEST_F(ServerUtilTest, GetSessionForgetsAnExpiredSession) {
    platform::DateTime now = platform::DateTime::FromParts(2017, 3, 9, 12, 0, 0);
    platform::DateTime::SetClock([&] { return now; });
    ServerUtil::Session session;
    session.ID = "id";
    session.Key = "Key";
    session.name = "http://elsewhere:1/";
    // SetSession keeps the start time it is given, so a session can be stored already 3300.5 s old
    // and must be refused on its first lookup.
    session.StartTime = now.AddSeconds(-3300.5);
    ServerUtil::SetSession(session);
    EXPECT_FALSE(ServerUtil::GetSession("http://elsewhere:1/"));
    session.StartTime = now;
    ServerUtil::SetSession(session);
    now = now.AddSeconds(3300.5);
    EXPECT_FALSE(ServerUtil::GetSession("http://elsewhere:1/"));
    // Gone for good, not only hidden.
    now = now.AddSeconds(-3300.5);
    EXPECT_FALSE(ServerUtil::GetSession("http://elsewhere:1/"));
}

TEST_F(ServerUtilTest, CreateSessionCalledDirectlyGivesTheSessionText) {
    auto output = Call("CreateSession");
    ASSERT_FALSE(output->IsFailed) << output->Result;
    ASSERT_EQ(server.Calls().size(), 1u);
    EXPECT_FALSE(server.Calls()[0].withSession);
    // "StartTime" is not among the JsonMembers; it is put in by AfterJsonWrite, and this order
    // proves it lands between "Key" and "name".
    EXPECT_EQ(KeysOf(output->Result), (std::vector<std::string>{"ID", "Key", "StartTime", "name"}));
    auto session = platform::FromJsonText<ServerUtil::Session>(output->Result);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->ID.empty());
    EXPECT_FALSE(session->Key.empty());
    EXPECT_EQ(session->name, "");
    // Only the transport's own session opening stores it.
    EXPECT_FALSE(ServerUtil::GetSession(Host()));

    // With a session stored, the call names it and is sent under its key; the reply is still under the fixed
    // key.
    OpenSession();
    output = Call("CreateSession");
    ASSERT_FALSE(output->IsFailed) << output->Result;
    ASSERT_EQ(server.Calls().size(), 1u);
    EXPECT_TRUE(server.Calls()[0].withSession);
    // Readable parameters on the server side show that it deciphered them with the key of the
    // session named in the request.
    EXPECT_FALSE(server.Calls()[0].paramText.empty());
}

TEST_F(ServerUtilTest, EachReplyRowEndsWithItsOutcome) {
    // `failed`, `disconnect`, `result` and `status` are what the caller sees in the output;
    // `sessionKept` tells whether the next call can go on without a new CreateSession.
    struct Row {
        const char* what;
        GameServer::ForcedReply reply;
        bool failed;
        bool disconnect;
        std::string result;
        bool status;
        bool sessionKept;
        const char* logFragment;
    };
    // Three kinds of failure are told apart. A transfer failure is a disconnect, has no Status and
    // keeps the session. A refusal has a Status and also keeps it. An unreadable reply has a
    // Status but drops the session. The oversized body is 17825792 spaces and "{}", valid JSON of
    // 17825794 bytes, so only the limit of 16777216 can reject it.
    const Row rows[] = {
        {"HTTP error status", GameServer::ForcedReply::HttpStatus(500), true, true, "errorConnectFail", false,
         true, ":err:"},
        {"server refusal", GameServer::ForcedReply::Error("no such goods"), true, false, "no such goods",
         true, true, "error:no such goods"},
        {"body that is not JSON", GameServer::ForcedReply::Body("<html>busy</html>"), true, false,
         "error_JsonParse", true, false, "reply unreadable"},
        {"body that is a JSON list", GameServer::ForcedReply::Body("[1,2]"), true, false, "error_JsonParse",
         true, false, "reply unreadable"},
        {"result that is not Base64", GameServer::ForcedReply::ResultText("%%%"), true, false,
         "error_JsonParse", true, false, "A Cryptographic error occurred: "},
        {"result content that is not JSON", GameServer::ForcedReply::Content("not json"), true, false,
         "error_JsonParse", true, false, "reply unreadable"},
        {"output that is not Base64", GameServer::ForcedReply::Content(R"({"output":"%%%"})"), true, false,
         "error_JsonParse", true, false, "reply unreadable"},
        {"success without a record", GameServer::ForcedReply::Content(R"({"output":""})"), false, false, "",
         false, true, nullptr},
        {"neither error nor result", GameServer::ForcedReply::Body("{}"), false, false, "", false, true,
         nullptr},
        {"an empty error is no error", GameServer::ForcedReply::Body(R"({"result":"","error":""})"), false,
         false, "", false, true, nullptr},
        {"a reply beyond the size limit", GameServer::ForcedReply::Body(std::string(17 << 20, ' ') + "{}"),
         true, true, "errorConnectFail", false, true, "the reply is larger than 16777216 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Must run before Force, because it may itself call GetServerTime. It also replaces the
        // session that an unreadable reply in the row before has dropped.
        OpenSession();
        server.Force("GetServerTime", row.reply);
        auto output = Call("GetServerTime");
        EXPECT_EQ(output->IsFailed, row.failed);
        EXPECT_EQ(output->IsDisconnect, row.disconnect);
        EXPECT_EQ(output->Result, row.result);
        EXPECT_EQ(output->Status.has_value(), row.status);
        EXPECT_EQ(ServerUtil::GetSession(Host()).has_value(), row.sessionKept);
        if (row.logFragment) {
            EXPECT_TRUE(engine.Log().AnyContains(row.logFragment)) << engine.Log().Dump();
        }
        // One request each: nothing was repeated.
        EXPECT_EQ(server.Calls().size(), 1u);
    }
}

TEST_F(ServerUtilTest, RefusalKeepsTheEnvelopeAsStatus) {
    OpenSession();
    server.Force("GetServerTime", GameServer::ForcedReply::Error("closed for maintenance"));
    auto output = Call("GetServerTime");
    // The refusal text appears twice: as Result for the caller, and as `error` inside the kept
    // envelope.
    ASSERT_TRUE(output->Status);
    EXPECT_EQ(output->Status->error, std::optional<std::string>("closed for maintenance"));
    EXPECT_EQ(output->Status->result, "");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "error:closed for maintenance"));
}

// When a session cannot be opened, the waiting call takes over the failure flags and the text but
// not the envelope. That is why Status is empty even for "server full", whereas a refusal of the
// call itself fills it.
TEST_F(ServerUtilTest, AFailedSessionOpeningIsCopiedToTheCall) {
    struct Row {
        const char* what;
        GameServer::ForcedReply reply;
        bool disconnect;
        std::string result;
    };
    const Row rows[] = {
        {"refused", GameServer::ForcedReply::Error("server full"), false, "server full"},
        {"HTTP error", GameServer::ForcedReply::HttpStatus(503), true, "errorConnectFail"},
        {"unreadable", GameServer::ForcedReply::Body("oops"), false, "error_JsonParse"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        server.ClearCalls();
        server.Force("CreateSession", row.reply);
        auto output = Call("GetServerTime");
        EXPECT_TRUE(output->IsFailed);
        EXPECT_EQ(output->IsDisconnect, row.disconnect);
        EXPECT_EQ(output->Result, row.result);
        EXPECT_FALSE(output->Status);
        // The call is not sent without a session, so the server sees only the failed
        // CreateSession.
        EXPECT_EQ(server.CallCount("GetServerTime"), 0);
        EXPECT_FALSE(ServerUtil::GetSession(Host()));
    }
}

TEST_F(ServerUtilTest, ASessionReplyWithoutASessionEndsTheCallAsItStands) {
    server.Force("CreateSession", GameServer::ForcedReply::Body(R"({"result":"","code":"0"})"));
    auto output = Call("GetServerTime");
    // The session reply holds neither an error nor a session, so nothing is written to the output.
    // What shows is its initial state, failed with an empty Result, and callers that check
    // IsFailed still stop.
    EXPECT_TRUE(output->IsFailed);
    EXPECT_FALSE(output->IsDisconnect);
    EXPECT_EQ(output->Result, "");
    EXPECT_EQ(server.CallCount("GetServerTime"), 0);
}

TEST_F(ServerUtilTest, A401RenewsTheSessionAndRepeatsTheSameParametersOnce) {
    ClientData::instance().UID = "u-3";
    OpenSession();
    const std::string oldID = ServerUtil::GetSession(Host())->ID;
    // One 401 is queued, so the first Echo is refused and the repeated one gets the normal answer.
    server.Force("Echo", GameServer::ForcedReply::Error("401"));
    auto output = Call("Echo", Param(Json::parse(R"({"goods":9})")));
    EXPECT_FALSE(output->IsFailed) << output->Result;
    EXPECT_FALSE(output->Status);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "error:401"));

    const auto calls = server.Calls();
    // The order is Echo under the old session, CreateSession without one, then Echo under the new
    // session.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "Echo");
    EXPECT_EQ(calls[1].function, "CreateSession");
    EXPECT_FALSE(calls[1].withSession);
    EXPECT_EQ(calls[2].function, "Echo");
    // The repeat sends the same text because the token was already added in place the first time.
    // Only the session id and the key it is enciphered with differ.
    EXPECT_EQ(calls[2].paramText, calls[0].paramText);
    EXPECT_NE(calls[2].sessionID, oldID);
    // The renewal draws a token of its own: if Echo went out with 10, CreateSession has 11 and the
    // repeated Echo again 10.
    EXPECT_EQ(calls[1].Param().at("token"), Next(calls[0].Param().at("token")));
    EXPECT_EQ(output->Result, calls[0].paramText);
    EXPECT_EQ(ServerUtil::GetSession(Host())->ID, calls[2].sessionID);
}

TEST_F(ServerUtilTest, ASessionTheServerForgotIsRenewed) {
    OpenSession();
    server.ExpireSessions();
    auto output = Call("GetServerTime");
    EXPECT_FALSE(output->IsFailed) << output->Result;
    // OpenSession cleared the earlier calls, so this is the renewal alone. GetServerTime counts
    // twice: once refused for the unknown session and once repeated.
    EXPECT_EQ(server.CallCount("CreateSession"), 1);
    EXPECT_EQ(server.CallCount("GetServerTime"), 2);
}

TEST_F(ServerUtilTest, ASecond401EndsTheCall) {
    struct Row {
        const char* what;
        const char* secondRefused;
        int expectedCalls;
    };
    // A call is renewed at most once. The first row goes call, CreateSession, call, which makes 3
    // requests; in the second the renewal is refused, so the call is not repeated and 2 remain.
    // Both log "error:401" twice.
    for (const Row& row :
         {Row{"the repeated call", "GetServerTime", 3}, Row{"the renewal itself", "CreateSession", 2}}) {
        SCOPED_TRACE(row.what);
        OpenSession();
        server.Force("GetServerTime", GameServer::ForcedReply::Error("401"));
        server.Force(row.secondRefused, GameServer::ForcedReply::Error("401"));
        auto output = Call("GetServerTime");
        EXPECT_TRUE(output->IsFailed);
        EXPECT_FALSE(output->IsDisconnect);
        EXPECT_EQ(output->Result, "401");
        EXPECT_EQ(static_cast<int>(server.Calls().size()), row.expectedCalls);
        EXPECT_EQ(engine.Log().Count("error:401"), 2);
        // The next row then starts by opening a session of its own, whatever this one left stored.
        ServerUtil::RemoveSession(Host());
    }
}

TEST_F(ServerUtilTest, CreateSessionAnswered401IsNotRenewed) {
    server.Force("CreateSession", GameServer::ForcedReply::Error("401"));
    auto output = Call("CreateSession");
    EXPECT_TRUE(output->IsFailed);
    EXPECT_EQ(output->Result, "401");
    ASSERT_TRUE(output->Status);
    // Renewing means calling CreateSession, so a 401 on that very function ends the call at once
    // and a refusing server cannot cause a loop.
    EXPECT_EQ(server.Calls().size(), 1u);
}

TEST_F(ServerUtilTest, NoHttpReplyIsADisconnect) {
    // Nothing listens: the session call fails and the call is never sent.
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(platform::UnusedLoopbackPort()) + "/";
    auto output = std::make_shared<ServerResponseObject>();
    Run(ServerUtil::RESTCallbySpecify(nowhere, "GetServerTime", Param(), output));
    EXPECT_TRUE(output->IsFailed);
    EXPECT_TRUE(output->IsDisconnect);
    EXPECT_EQ(output->Result, "errorConnectFail");
    EXPECT_FALSE(output->Status);
    bool logged = false;
    for (const auto& line : engine.Log().Lines())
        logged |= line.level == LogLevel::Error && line.text.starts_with(nowhere + ":err:");
    EXPECT_TRUE(logged) << engine.Log().Dump();

    // With a session, a server that went away leaves the session stored.
    OpenSession();
    server.Stop();
    output = Call("GetServerTime");
    EXPECT_TRUE(output->IsDisconnect);
    EXPECT_EQ(output->Result, "errorConnectFail");
    // Losing the connection says nothing about the session, so it stays stored for when the server
    // can be reached again.
    EXPECT_TRUE(ServerUtil::GetSession(Host()));
}

TEST_F(ServerUtilTest, WithoutAnAddressTheCallFailsAtItsStart) {
    platform::testing::TestEngine other;
    ASSERT_TRUE(other->PersistentData().WriteText("Global.txt", R"({"game_server_port":"1"})"));
    auto output = std::make_shared<ServerResponseObject>();
    platform::TaskHandle handle =
        other->Tasks().Start(ServerUtil::RESTCall("GetServerTime", Param(), output));
    // A single step is enough because the call ends before it sends anything. It counts as failed
    // but not as a disconnect, since no connection was tried.
    other->Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(output->IsFailed);
    EXPECT_FALSE(output->IsDisconnect);
    EXPECT_TRUE(other.Log().AnyContains("game_server_address"));
    EXPECT_EQ(server.Calls().size(), 0u);
}

// A scene object's component that runs a call and notes when the call has ended.
class CallRunner : public platform::Component {};

// The flag is set only if the awaited call returns, so an abandoned task leaves it false. `ended`
// points at a variable of the test, which has to outlive the task.
platform::Task RunAndNote(Output output, bool* ended) {
    co_await ServerUtil::RESTCall("GetServerTime", std::make_shared<Json>(Json::object()), output);
    *ended = true;
}

TEST_F(ServerUtilTest, ACallWhoseHostGoesAwayIsAbandoned) {
    platform::SceneObject* object = platform::CreateObject("Runner");
    auto* runner = object->AddComponent<CallRunner>();
    auto output = std::make_shared<ServerResponseObject>();
    bool ended = false;
    runner->RunTask(RunAndNote(output, &ended));
    // The host is destroyed while the session request is still under way, so its reply comes back
    // to a task that no longer has an owner.
    engine->Scenes().Destroy(object);
    // Let the server answer the session call and give the client every chance to go on.
    ASSERT_TRUE(engine.StepUntilReal([&] { return server.CallCount("CreateSession") == 1; }));
    // The condition is never true, so this steps frames for the full 200 ms; the return value is
    // ignored on purpose.
    engine.StepUntilReal([] { return false; }, std::chrono::milliseconds(200));

    EXPECT_FALSE(ended);
    // These are the output's initial values: abandoning writes nothing, and an output that was
    // never filled reads as failed.
    EXPECT_TRUE(output->IsFailed);
    EXPECT_EQ(output->Result, "");
    EXPECT_FALSE(output->Status);
    EXPECT_EQ(server.CallCount("GetServerTime"), 0);
    EXPECT_FALSE(ServerUtil::GetSession(Host()));
}

TEST_F(ServerUtilTest, TwoCallsWithoutASessionEachOpenTheirOwn) {
    auto first = std::make_shared<ServerResponseObject>();
    auto second = std::make_shared<ServerResponseObject>();
    // Both tasks start before either has stored a session, so neither can use the other's. The
    // client does not make the second wait for the first.
    auto a = engine->Tasks().Start(ServerUtil::RESTCall("Echo", Param(Json::parse(R"({"n":1})")), first));
    auto b = engine->Tasks().Start(ServerUtil::RESTCall("Echo", Param(Json::parse(R"({"n":2})")), second));
    ASSERT_TRUE(engine.StepUntilReal([&] { return !a.IsRunning() && !b.IsRunning(); }));
    // Each deciphered its own reply under its own session.
    EXPECT_EQ(platform::ParseJson(first->Result)->at("n"), 1);
    EXPECT_EQ(platform::ParseJson(second->Result)->at("n"), 2);
    EXPECT_EQ(server.CallCount("CreateSession"), 2);
    EXPECT_EQ(server.SessionCount(), 2u);
    const auto calls = server.Calls();
    std::set<std::string> ids;
    for (const auto& c : calls)
        if (c.function == "Echo") ids.insert(c.sessionID);
    EXPECT_EQ(ids.size(), 2u);
    // There is one stored session per gateway, so one of the two is replaced. The call already
    // under way still reads its reply with the session it was sent under.
    EXPECT_TRUE(ids.count(ServerUtil::GetSession(Host())->ID));
}

TEST_F(ServerUtilTest, TokensStartRandomThenCountUpAndWrap) {
    EXPECT_EQ(ServerUtil::TOKEN(), 0);
    const int32_t first = ServerUtil::GenToken();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, std::numeric_limits<int32_t>::max() - 1);
    EXPECT_EQ(ServerUtil::GenToken(), Next(first));

    // The counter wraps through the negative range: 2147483647 is followed by -2147483648, and
    // much later -1 by 0.
    ServerUtil::SetTOKEN(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ServerUtil::GenToken(), std::numeric_limits<int32_t>::min());
    ServerUtil::SetTOKEN(-1);
    EXPECT_EQ(ServerUtil::GenToken(), 0);
    // A token of 0 means none was drawn yet: the next one is random again, not 1.
    EXPECT_NE(ServerUtil::GenToken(), 1);

    // A new run (a fresh engine) starts without a token or a session.
    platform::testing::TestEngine other;
    // The newly created engine is now the current one, so the lookups go to its empty state and
    // not to the fixture's.
    EXPECT_EQ(ServerUtil::TOKEN(), 0);
    EXPECT_FALSE(ServerUtil::GetSession(Host()));
}

TEST_F(ServerUtilTest, IsLoginAsksTheDefaultGateway) {
    EXPECT_FALSE(ServerUtil::IsLogin());
    OpenSession();
    EXPECT_TRUE(ServerUtil::IsLogin());
    ServerUtil::RemoveSession(Host());
    EXPECT_FALSE(ServerUtil::IsLogin());
}

TEST_F(ServerUtilTest, SettingsOtherThanTheDefaultsAreUsedOnBothSides) {
    BuildSettings custom;
    custom.sid = std::string(40, 'S');
    custom.rest_id = std::string(40, 'R');
    custom.cryptKey = "00000000001111111111222222222233";
    custom.cryptIV = "abcdefabcdefabcd";
    // The server gets the custom values through its options and the client through Override. Both
    // are needed, and the configuration must point at this server, or the two sides would not
    // match.
    GameServer::Options options;
    options.settings = custom;
    GameServer other(options);
    PointConfigAt(other.Port());
    BuildSettings::Override(custom);

    auto output = Call("GetServerTime");
    EXPECT_FALSE(output->IsFailed) << output->Result;
    const auto calls = other.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Header("X-Parse-Application-Id"), custom.sid);
    EXPECT_EQ(calls[0].Header("X-Parse-REST-API-Key"), custom.rest_id);

    // A server built with other values cannot read the client.
    BuildSettings::Override(BuildSettings());
    // Without this the stored session would be used again. Removing it makes the call start with
    // CreateSession, which depends on the fixed values that now differ.
    ServerUtil::RemoveSession(other.Gateway());
    output = Call("GetServerTime");
    EXPECT_TRUE(output->IsFailed);
    EXPECT_EQ(output->Result, "forbidden");
}

TEST_F(ServerUtilTest, NoSecretEverReachesTheLog) {
    ClientData::instance().UID = "u-9";
    std::set<std::string> sessionKeys;
    // Gathers the key of the session live at that moment. A set is used because a session that
    // survives a call would otherwise be counted twice.
    auto noteSession = [&] {
        if (auto s = ServerUtil::GetSession(Host())) sessionKeys.insert(s->Key);
    };
    // Success, refusal, renewal, unreadable replies and a lost connection.
    Call("GetServerTime");
    noteSession();
    server.Force("Echo", GameServer::ForcedReply::Error("401"));
    Call("Echo", Param(Json::parse(R"({"a":"b"})")));
    noteSession();
    server.Force("GetServerTime", GameServer::ForcedReply::Error("refused"));
    Call("GetServerTime");
    server.Force("GetServerTime", GameServer::ForcedReply::Content("{\"output\":"));
    Call("GetServerTime");
    // The cut-off reply before this made the client drop its session, so this call opens another
    // and gives a new key to look for.
    Call("GetServerTime");
    noteSession();
    server.Force("GetServerTime", GameServer::ForcedReply::ResultText("@@@@"));
    Call("GetServerTime");
    server.Force("CreateSession",
                 GameServer::ForcedReply::Content("{\"sessionID\":\"%%\",\"sessionKey\":\"k\"}"));
    Call("GetServerTime");
    // The forced CreateSession reply had an unreadable session id, so the call before failed
    // without a session. This one opens a proper one.
    Call("GetServerTime");
    noteSession();
    server.Stop();
    Call("GetServerTime");
    // Together with the line count below, this keeps the search from passing merely because there
    // were too few keys or log lines to look through.
    ASSERT_GE(sessionKeys.size(), 3u);

    const BuildSettings defaults;
    std::vector<std::string> secrets = {defaults.sid, defaults.rest_id, defaults.cryptKey, defaults.cryptIV};
    secrets.insert(secrets.end(), sessionKeys.begin(), sessionKeys.end());
    ASSERT_GT(engine.Log().Lines().size(), 5u);
    for (const auto& line : engine.Log().Lines())
        for (const auto& secret : secrets)
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

}  // namespace

namespace {

// A reply as the server sends it: the record in Base64 as "output", enciphered as "result".
std::string EnvelopeOf(const std::string& record, const std::optional<ServerUtil::Session>& session,
                       const BuildSettings& settings) {
    // The record is wrapped twice: Base64 inside "output", then that JSON enciphered as "result".
    // With a session its key is used, otherwise the fixed key and IV. If enciphering fails the
    // cipher stays empty, and the tests notice because no record comes back.
    const std::string content =
        platform::ToCompactText(Json{{"output", platform::Base64Encode(record)}});
    std::string cipher;
    if (session)
        cipher = DeEncode::EncryptFast(content, session->Key).value_or("");
    else if (auto aes = DeEncode::EncryptString(content, settings.cryptKey, settings.cryptIV))
        cipher = std::move(aes).value();
    return platform::ToCompactText(Json{{"result", cipher}, {"code", "0"}});
}

// A large reply is carried from one step to the next, never copied whole: with its body the reading
// holds at most three times the body's size. The sizes include one just past a power of two, where a
// buffer grown by doubling would hold the most.
TEST(ServerUtilReplySize, AReplyPeaksAtThreeTimesItsSize) {
    const BuildSettings settings;
    ServerUtil::Session session;
    session.ID = "s";
    session.Key = "Qm9vdHN0cmFwS2V5MTIzNDU2Nzg5MGFiY2RlZg";
    for (const size_t size : {size_t{15} << 20, (size_t{4} << 20) + 4096}) {
        for (const bool withSession : {true, false}) {
            std::string record = "[";
            // Base64 turns 3 bytes into 4, and it is applied twice, so the body is about 16/9 of
            // the record. For 15728640 bytes the record grows to about 8847360, and the body comes
            // out near 15 MiB, still under kMaxReplyBytes.
            while (record.size() < size * 9 / 16)
                record += "{\"id\":" + std::to_string(record.size()) + ",\"name\":\"\xE6\xAD\xA6\xE5\x99\xA8\"},";
            // Replaces the comma after the last element, which turns the text into a valid JSON
            // list.
            record.back() = ']';
            const std::optional<ServerUtil::Session> open =
                withSession ? std::optional<ServerUtil::Session>(session) : std::nullopt;
            const std::string body = EnvelopeOf(record, open, settings);
            ServerResponseObject output;
            // Placed after the body is built, so that only the memory used by reading is measured.
            HeapPeak::Reset();
            ServerUtil::ReadReply("GetUserData", body, open, false, settings, output);
            // Taken before the checks, whose own messages and copies could allocate.
            const size_t peak = HeapPeak::PeakAbove();
            ASSERT_FALSE(output.IsFailed) << output.Result;
            EXPECT_EQ(output.Result, record);
            // The body itself counts as one of the three parts, so reading may add at most twice
            // its size: about 30 MiB for a 15 MiB reply.
            EXPECT_LE(body.size() + peak, 3 * body.size())
                << body.size() << "-byte reply" << (withSession ? " under a session" : "") << " rose by "
                << peak;
        }
    }
}

// The large member is read where it stands only when that reads as the whole text would: members in any
// order, the last of a repeated name, names with escapes and values nested around it read as before, and
// what the parser refuses is still refused.
TEST(ServerUtilReplySize, TheEnvelopeReadsAsAWholeTextWould) {
    const BuildSettings settings;
    ServerUtil::Session session;
    session.ID = "s";
    session.Key = "Qm9vdHN0cmFwS2V5MTIzNDU2Nzg5MGFiY2RlZg";
    const std::string body = EnvelopeOf("[1]", session, settings);
    // The cipher is taken out once so that the cases can put the same valid value into differently
    // shaped envelopes.
    const std::string cipher = platform::ParseJson(body)->at("result").get<std::string>();
    struct Case {
        std::string body;
        bool reads;
    };
    // For a repeated name the last value counts, so "junk" before the cipher is harmless, but a
    // number after it fails. In the nested rows the brace stands inside a string and must not
    // close the object; without the backslash the string ends early and the text is invalid. Text
    // after the closing brace and a raw control byte inside a string are refused as well.
    const Case cases[] = {
        {R"({"code":"0","result":")" + cipher + R"("})", true},
        {R"({"result":"junk","result":")" + cipher + R"("})", true},
        {R"({"result":")" + cipher + R"(","result":5})", false},
        {R"({"result":")" + cipher + R"("})", true},
        {R"({"result":")" + cipher + R"(","x":{"a":[1,{"b":"}\""}],"c":true}})", true},
        {R"({"result":")" + cipher + R"(","x":{"a":[1,{"b":"}""}],"c":true}})", false},
        {R"({"result":")" + cipher + R"("} trailing)", false},
        {R"({"result":")" + cipher + "\x01" + R"("})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        ServerResponseObject output;
        ServerUtil::ReadReply("GetUserData", c.body, session, false, settings, output);
        EXPECT_EQ(!output.IsFailed, c.reads) << output.Result;
        // On a failed read Result holds the error text, so it is compared with the record only
        // where reading should succeed.
        if (c.reads) {
            EXPECT_EQ(output.Result, "[1]");
        }
    }
}

}  // namespace
