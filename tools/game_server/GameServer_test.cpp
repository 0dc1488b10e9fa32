/*
 * Drives running GameServer instances over loopback HTTP with hand-built requests and checks the
 * replies, the recorded calls and the world behind them. The fixture's helpers build on each
 * other: Post sends a raw body and returns the envelope, Create opens a session under the fixed
 * key, and CallUnder uses that session's key to encipher a call and unwrap its answer. A test
 * therefore calls Create before CallUnder. Tests that need another HTTP status, a second server or
 * several requests in flight post directly instead. The test thread reaches the world through
 * WithWorld, which takes the lock the handlers run under.
 */
#include "tools/game_server/GameServer.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/server/DeEncode.h"
#include "platform/core/Base64.h"
#include "platform/core/Files.h"
#include "platform/engine/Http.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::Json;

// The padding sign "=" is left out on purpose of the check: a session key containing one fails the
// test.
constexpr std::string_view kBase64Letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The id is held already decoded from Base64, as later calls send it; the key is held exactly as
// the server wrote it.
struct Session {
    std::string id;
    std::string key;
};

// Speaks the protocol by hand, so the server is checked without the client's transport.
class GameServerTest : public ::testing::Test {
protected:
    // Freezes the clock so that the timeTicks in a GetServerTime answer can be compared as exact
    // text. The server member already exists when this body runs, so the change goes through the
    // lock.
    GameServerTest() {
        server.WithWorld([](GameWorld& world) { world.clock = [] { return int64_t{1234567890}; }; });
    }

    // Refusals also travel with HTTP 200, so any other status fails the test here. With
    // goodHeaders false just the application id is wrong, which leaves the rest of the request
    // valid. A reply that is not JSON fails the test and comes back as null.
    Json Post(const std::string& function, const std::string& body, bool goodHeaders = true) {
        platform::HttpHeaders headers = {
            {"X-Parse-Application-Id", goodHeaders ? settings.sid : "nobody"},
            {"X-Parse-REST-API-Key", settings.rest_id},
            {"Content-Type", "application/json;charset=utf-8"},
        };
        auto request =
            http.Post(server.Gateway() + function, headers, std::vector<uint8_t>(body.begin(), body.end()));
        EXPECT_TRUE(platform::PollUntilDone(http, *request, std::chrono::seconds(10)));
        EXPECT_EQ(request->Status(), 200) << request->Error();
        auto reply = platform::ParseJson(request->Text());
        EXPECT_TRUE(reply) << request->Text();
        return reply ? *reply : Json();
    }

    // For parameters sent outside a session; calls within one use EncryptFast and the session key
    // instead.
    std::string Aes(const std::string& text) {
        return *DeEncode::EncryptString(text, settings.cryptKey, settings.cryptIV);
    }

    // The reply has two layers: "result" is deciphered with the fixed key, and the JSON inside
    // holds the id in Base64 and the key as plain text. Just the id is decoded again.
    Session Create() {
        Json reply = Post("CreateSession", Json{{"param", Aes(R"({"token":1})")}}.dump());
        auto content = platform::ParseJson(
            *DeEncode::Decrypt(reply.at("result").get<std::string>(), settings.cryptKey, settings.cryptIV));
        auto id = platform::Base64Decode(content->at("sessionID").get<std::string>());
        return {std::string(id->begin(), id->end()), content->at("sessionKey")};
    }

    // The deciphered "output" of a call under the session, or the refusal text prefixed with "error:".
    std::string CallUnder(const Session& session, const std::string& function, const std::string& param) {
        Json body = {{"sessionID", session.id}, {"param", *DeEncode::EncryptFast(param, session.key)}};
        Json reply = Post(function, body.dump());
        // This check must come before deciphering, because a refusal carries an empty "result"
        // with nothing to decipher.
        if (reply.contains("error")) return "error:" + reply.at("error").get<std::string>();
        const std::string result = reply.at("result");
        // An empty "result" without an error is what Reply::Empty produces, so it maps to an empty
        // answer and skips the deciphering.
        if (result.empty()) return "";
        auto content = platform::ParseJson(*DeEncode::DecryptFast(result, session.key));
        // The output is Base64 inside the deciphered JSON: {"output":"aGk="} gives "hi".
        auto output = platform::Base64Decode(content->at("output").get<std::string>());
        return std::string(output->begin(), output->end());
    }

    // These values have to match the ones the server was built with: another header value is
    // answered "forbidden", and another fixed key "bad param".
    BuildSettings settings;
    // Declared before the HTTP client, so the client is destroyed first, while the server still
    // exists.
    GameServer server;
    platform::HttpClient http;
};

TEST_F(GameServerTest, CreateSessionAnswersAnIdAndAKeyOfBase64LettersUnderTheFixedKey) {
    Json reply = Post("CreateSession", Json{{"param", Aes(R"({"UID":"u","token":77})")}}.dump());
    EXPECT_FALSE(reply.contains("error"));
    EXPECT_EQ(reply.at("code"), "0");
    auto plain =
        DeEncode::Decrypt(reply.at("result").get<std::string>(), settings.cryptKey, settings.cryptIV);
    ASSERT_TRUE(plain);
    auto content = platform::ParseJson(*plain);
    ASSERT_TRUE(content);
    const std::string key = content->at("sessionKey");
    // Counts the characters of the key text as sent, not the bytes it would decode to.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of(kBase64Letters), std::string::npos);
    EXPECT_TRUE(platform::Base64Decode(content->at("sessionID").get<std::string>()));
    EXPECT_EQ(server.SessionCount(), 1u);

    const auto calls = server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Compared as text, so the record must keep the parameters exactly as sent, not parsed and
    // written out again.
    EXPECT_EQ(calls[0].paramText, R"({"UID":"u","token":77})");
    EXPECT_FALSE(calls[0].withSession);
}

TEST_F(GameServerTest, CallsUnderASessionAreAnsweredInTheEnvelope) {
    Session session = Create();
    EXPECT_EQ(CallUnder(session, "GetServerTime", R"({"token":2})"),
              R"({"errorCode":0,"result":"","timeTicks":1234567890})");
    const auto calls = server.Calls();
    // Create made the first of the two calls, so the one under test is at index 1.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].paramText, R"({"token":2})");
    EXPECT_EQ(calls[1].sessionID, session.id);
}

TEST_F(GameServerTest, RefusalsAreEnvelopeErrors) {
    Session session = Create();
    // Several cases below share this enciphered parameter, so that what differs between them is
    // the session, the function name or the header.
    const std::string fast = *DeEncode::EncryptFast(R"({"token":3})", session.key);
    struct Case {
        const char* what;
        std::string function;
        std::string body;
        bool goodHeaders;
        std::string error;
    };
    const Case cases[] = {
        {"unknown session", "GetServerTime", Json{{"sessionID", "nope"}, {"param", fast}}.dump(), true,
         "401"},
        {"no session", "GetServerTime", Json{{"param", Aes(R"({"token":3})")}}.dump(), true, "401"},
        {"unknown function", "Nope", Json{{"sessionID", session.id}, {"param", fast}}.dump(), true,
         "Unknown function: Nope"},
        {"wrong header value", "GetServerTime", Json{{"sessionID", session.id}, {"param", fast}}.dump(),
         false, "forbidden"},
        {"body that is not JSON", "GetServerTime", "hello", true, "bad request"},
        {"no param", "GetServerTime", Json{{"sessionID", session.id}}.dump(), true, "bad request"},
        {"param that does not decipher", "GetServerTime",
         Json{{"sessionID", session.id}, {"param", "%%"}}.dump(), true, "bad param"},
        {"param that is not an object", "GetServerTime",
         Json{{"sessionID", session.id}, {"param", *DeEncode::EncryptFast("[1]", session.key)}}.dump(), true,
         "bad param"},
        {"session call under the wrong key", "CreateSession",
         Json{{"param", *DeEncode::EncryptString("{}", "0123456789abcdef", "0123456789abcdef")}}.dump(), true,
         "bad param"},
    };
    // The default "?" makes a missing "result" fail, since the envelope must hold an empty one
    // even for a refusal. Cases run one after another, so the last record belongs to the case just
    // sent, and refused requests are recorded too.
    for (const Case& c : cases) {
        Json reply = Post(c.function, c.body, c.goodHeaders);
        EXPECT_EQ(reply.value("error", ""), c.error) << c.what;
        EXPECT_EQ(reply.value("result", "?"), "") << c.what;
        EXPECT_EQ(server.Calls().back().error, c.error) << c.what;
    }
}

TEST_F(GameServerTest, ClientDataFingerprintIsTheMd5OfThePublishedArchive) {
    Session session = Create();
    // No archive path has been set yet, so this call must be refused rather than answered with a
    // fingerprint.
    EXPECT_EQ(CallUnder(session, "GetClientDataMD5", R"({"UID":"none","token":4})"),
              "error:no client data published");

    platform::testing::TempFolder folder("archive");
    const auto archive = folder.Path() / "clientData.zip";
    // The fingerprint is taken over the raw bytes, so the content need not be a valid archive. The
    // space after \x04 also ends the hex escape.
    const std::string bytes = "PK\x03\x04 not really a zip";
    ASSERT_TRUE(platform::files::WriteText(archive, bytes));
    server.WithWorld([&](GameWorld& world) { world.clientDataArchive = archive; });
    // Uses token 5, not 4 again: a repeated token is not carried out a second time, so the new
    // archive would not be seen.
    EXPECT_EQ(CallUnder(session, "GetClientDataMD5", R"({"UID":"none","token":5})"),
              DeEncode::GetMd5Hash(bytes));
}

// Kept as a part of the world: the first Part<Counter>() makes it with calls at 0, and later ones
// return the same object.
struct Counter {
    int calls = 0;
};

TEST_F(GameServerTest, RegisteredHandlersShareTheWorld) {
    server.Register("Count", [](const GameServer::Call& call) {
        // Must be a reference; a copy would be incremented and lost, and the second call would
        // answer 1 again.
        int& calls = call.world.Part<Counter>().calls;
        ++calls;
        return GameServer::Reply::Record({{"calls", calls}, {"by", call.param.value("UID", "")}});
    });
    server.Register("Nothing", [](const GameServer::Call&) { return GameServer::Reply::Empty(); });
    // at() throws on the absent key, which shows that an exception in a handler becomes a refusal
    // and the server goes on answering, as the "Refuses" call after it confirms.
    server.Register("Throws", [](const GameServer::Call& call) -> GameServer::Reply {
        return GameServer::Reply::Text(call.param.at("missing").get<std::string>());
    });
    server.Register("Refuses",
                    [](const GameServer::Call&) { return GameServer::Reply::Refuse("not today"); });

    Session session = Create();
    // These parameters have no token, so each call is carried out and the count moves from 1 to 2.
    EXPECT_EQ(CallUnder(session, "Count", R"({"UID":"a"})"), R"({"calls":1,"by":"a"})");
    EXPECT_EQ(CallUnder(session, "Count", R"({"UID":"b"})"), R"({"calls":2,"by":"b"})");
    EXPECT_EQ(server.WithWorld([](GameWorld& world) { return world.Part<Counter>().calls; }), 2);
    EXPECT_EQ(CallUnder(session, "Nothing", "{}"), "");
    EXPECT_TRUE(CallUnder(session, "Throws", "{}").starts_with("error:server error"));
    EXPECT_EQ(CallUnder(session, "Refuses", "{}"), "error:not today");
}

TEST_F(GameServerTest, ForcedRepliesAreUsedOnceEachInOrder) {
    Session session = Create();
    server.Force("GetServerTime", GameServer::ForcedReply::Error("first"));
    server.Force("GetServerTime", GameServer::ForcedReply::Error("second"));
    EXPECT_EQ(CallUnder(session, "GetServerTime", "{}"), "error:first");
    EXPECT_EQ(CallUnder(session, "GetServerTime", "{}"), "error:second");
    // Both forced replies are used up, so the third call reaches the real handler.
    EXPECT_TRUE(CallUnder(session, "GetServerTime", "{}").starts_with("{\"errorCode\":0"));

    // Given as plain text; the server enciphers it with the session key, so CallUnder can unwrap
    // it like a real answer.
    server.Force("GetServerTime", GameServer::ForcedReply::Content(R"({"output":"aGk="})"));
    EXPECT_EQ(CallUnder(session, "GetServerTime", "{}"), "hi");

    server.Force("GetServerTime", GameServer::ForcedReply::HttpStatus(502));
    const std::string body =
        Json{{"sessionID", session.id}, {"param", *DeEncode::EncryptFast("{}", session.key)}}.dump();
    // Posted directly because Post expects status 200. No headers are sent, and the forced status
    // is expected all the same.
    auto request =
        http.Post(server.Gateway() + "GetServerTime", {}, std::vector<uint8_t>(body.begin(), body.end()));
    ASSERT_TRUE(platform::PollUntilDone(http, *request, std::chrono::seconds(10)));
    EXPECT_EQ(request->Status(), 502);
    // The forced call is still recorded with its parameters.
    EXPECT_EQ(server.Calls().back().paramText, "{}");
}

TEST_F(GameServerTest, SessionsExpire) {
    Session session = Create();
    server.ExpireSessions();
    EXPECT_EQ(CallUnder(session, "GetServerTime", "{}"), "error:401");

    GameServer::Options options;
    // 50 ms, against the 100 ms sleep below, so the session has surely run out by the second call.
    options.sessionLifetimeSeconds = 0.05;
    // Has its own port and sessions. Post, Create and CallUnder are tied to the fixture's server,
    // so the steps are written out here.
    GameServer shortLived(options);
    Json reply;
    {
        platform::HttpHeaders headers = {{"X-Parse-Application-Id", settings.sid},
                                         {"X-Parse-REST-API-Key", settings.rest_id}};
        const std::string createBody = Json{{"param", Aes("{}")}}.dump();
        auto create = http.Post(shortLived.Gateway() + "CreateSession", headers,
                                std::vector<uint8_t>(createBody.begin(), createBody.end()));
        ASSERT_TRUE(platform::PollUntilDone(http, *create, std::chrono::seconds(10)));
        auto content = platform::ParseJson(
            *DeEncode::Decrypt(platform::ParseJson(create->Text())->at("result").get<std::string>(),
                               settings.cryptKey, settings.cryptIV));
        auto id = platform::Base64Decode(content->at("sessionID").get<std::string>());
        const std::string key = content->at("sessionKey");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string body = Json{{"sessionID", std::string(id->begin(), id->end())},
                                      {"param", *DeEncode::EncryptFast("{}", key)}}
                                     .dump();
        auto call = http.Post(shortLived.Gateway() + "GetServerTime", headers,
                              std::vector<uint8_t>(body.begin(), body.end()));
        ASSERT_TRUE(platform::PollUntilDone(http, *call, std::chrono::seconds(10)));
        reply = *platform::ParseJson(call->Text());
    }
    EXPECT_EQ(reply.value("error", ""), "401");
}

TEST_F(GameServerTest, ManyCallsAtOnceAreEachAnswered) {
    server.Register("Count", [](const GameServer::Call& call) {
        return GameServer::Reply::Record({{"calls", ++call.world.Part<Counter>().calls}});
    });
    Session session = Create();
    constexpr int kCalls = 24;
    std::vector<platform::HttpRequestPtr> requests;
    platform::HttpHeaders headers = {{"X-Parse-Application-Id", settings.sid},
                                     {"X-Parse-REST-API-Key", settings.rest_id}};
    // All requests are started before any is waited for, so they can overlap at the server.
    // Without a token none counts as a repeat, and each must raise the counter.
    for (int i = 0; i < kCalls; ++i) {
        const std::string body =
            Json{{"sessionID", session.id},
                 {"param", *DeEncode::EncryptFast("{\"i\":" + std::to_string(i) + "}", session.key)}}
                .dump();
        requests.push_back(
            http.Post(server.Gateway() + "Count", headers, std::vector<uint8_t>(body.begin(), body.end())));
    }
    // A set drops duplicates, so two calls that saw the same count would leave fewer than 24
    // entries.
    std::set<int> counts;
    for (auto& request : requests) {
        ASSERT_TRUE(platform::PollUntilDone(http, *request, std::chrono::seconds(20)));
        Json reply = *platform::ParseJson(request->Text());
        auto content =
            platform::ParseJson(*DeEncode::DecryptFast(reply.at("result").get<std::string>(), session.key));
        auto output = platform::Base64Decode(content->at("output").get<std::string>());
        counts.insert(
            platform::ParseJson(std::string(output->begin(), output->end()))->at("calls").get<int>());
    }
    // Every call saw its own count: the handlers ran one at a time.
    EXPECT_EQ(counts.size(), static_cast<size_t>(kCalls));
    // The last element is the largest. With 24 distinct counts starting from 1, a maximum of 24
    // means that none was skipped.
    EXPECT_EQ(*counts.rbegin(), kCalls);
    // Counts by function name, so the CreateSession call is not included.
    EXPECT_EQ(server.CallCount("Count"), kCalls);
}

TEST(GameServerPortTest, ListensOnTheGivenPort) {
    GameServer::Options options;
    // A fixed port is needed so that the second server below can ask for the very same one; the
    // default 0 would give it another.
    options.port = platform::UnusedLoopbackPort();
    GameServer server(options);
    EXPECT_TRUE(server.Running());
    EXPECT_EQ(server.Port(), options.port);
    EXPECT_EQ(server.Gateway(), "http://127.0.0.1:" + std::to_string(options.port) + "/");

    // The port is taken now: a second server cannot listen there.
    GameServer second(options);
    // A failed bind does not throw from the constructor; it shows as a server whose thread was
    // never started.
    EXPECT_FALSE(second.Running());
}

}  // namespace
