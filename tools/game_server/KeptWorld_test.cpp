/*
 * Runs the game server over real HTTP with its world kept in a temporary folder, and checks that
 * what was acknowledged outlives a restart. RawCaller speaks the encrypted protocol itself, so a
 * test can post from several threads or send the very same body twice; the last test uses the
 * client's own call code instead. The fixture gives each server it starts the same folder, so
 * destroying one and calling Serve again is a restart.
 */
#include "tools/game_server/KeptWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/core/Base64.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/StandAlone.h"

namespace {

using platform::Json;

// Speaks the protocol by hand from any thread, as a captured request would be posted again.
class RawCaller {
public:
    explicit RawCaller(int port) : port_(port) {}

    // The reply envelope, or nothing when no HTTP reply came (the server is down).
    std::optional<Json> Post(const std::string& function, const std::string& body) {
        // A client per post, so no connection to a stopped server is carried over to its
        // successor.
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(std::chrono::seconds(30));
        client.set_read_timeout(std::chrono::seconds(30));
        httplib::Headers headers = {{"X-Parse-Application-Id", settings_.sid},
                                    {"X-Parse-REST-API-Key", settings_.rest_id}};
        auto res = client.Post("/" + function, headers, body, "application/json;charset=utf-8");
        // Any status but 200 counts as no reply too, while a 200 with an unreadable body gives a
        // null Json.
        if (!res || res->status != 200) return std::nullopt;
        auto reply = platform::ParseJson(res->body);
        return reply ? *reply : Json();
    }

    // The first exchange is encrypted with the build's own key and IV; its answer brings the
    // session's id, in Base64, and the key that Body and Read use from then on. The token count
    // goes on across sessions, so opening again does not reuse tokens.
    bool Open() {
        auto reply = Post("CreateSession",
                          Json{{"param", *DeEncode::EncryptString(R"({"token":1})", settings_.cryptKey,
                                                                  settings_.cryptIV)}}
                              .dump());
        if (!reply || reply->contains("error")) return false;
        auto content = platform::ParseJson(
            *DeEncode::Decrypt(reply->at("result").get<std::string>(), settings_.cryptKey, settings_.cryptIV));
        auto id = platform::Base64Decode(content->at("sessionID").get<std::string>());
        id_ = std::string(id->begin(), id->end());
        key_ = content->at("sessionKey");
        return true;
    }

    // The body of one call under the session, with the next token.
    std::string Body(Json param) {
        // The first call carries 101. Each Body uses up a token, so a repeated request is made by
        // posting one body again, not by calling Body twice.
        param["token"] = ++token_;
        return Json{{"sessionID", id_}, {"param", *DeEncode::EncryptFast(param.dump(), key_)}}.dump();
    }

    // The reply record, {"error": text} for a refusal of the envelope, or nothing without a reply.
    std::optional<Json> Read(const std::optional<Json>& envelope) {
        if (!envelope) return std::nullopt;
        if (envelope->contains("error")) return Json{{"error", envelope->at("error")}};
        // Two layers: the decrypted result is JSON whose "output" is Base64 of the actual record.
        auto content = platform::ParseJson(*DeEncode::DecryptFast(envelope->at("result").get<std::string>(), key_));
        auto output = platform::Base64Decode(content->at("output").get<std::string>());
        auto record = platform::ParseJson(std::string(output->begin(), output->end()));
        return record ? *record : Json();
    }

    std::optional<Json> Call(const std::string& function, Json param) {
        return Read(Post(function, Body(std::move(param))));
    }

private:
    BuildSettings settings_;
    int port_;
    std::string id_, key_;
    int token_ = 100;
};

Json Device(const std::string& seqID, const std::string& device) {
    return {{"userCache", {{"seqID", seqID}, {"deviceID", device}, {"publicID", ""}}}};
}

// Logs in (a new account when seqID is empty): the account's seqID, "refused: ..." for a refusal, or
// "" when no reply came.
std::string LogIn(RawCaller& caller, const std::string& seqID, const std::string& device) {
    auto reply = caller.Call("Login", Device(seqID, device));
    if (!reply) return "";
    // dump keeps the JSON quotes, so error 401 becomes refused: "401" with the quotes, as the load
    // loop compares it.
    if (reply->contains("error")) return "refused: " + reply->at("error").dump();
    // A record without an errorCode counts as refused.
    if (reply->value("errorCode", -1) != 0) return "refused: " + reply->dump();
    return (*reply)["userDataCache"]["seqID"];
}

class KeptWorldTest : public ::testing::Test {
protected:
    KeptWorldTest() {
        options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
        options.workFolder = work.Path();
    }

    std::unique_ptr<GameServer> Serve(int port = 0) {
        GameServer::Options server;
        server.port = port;
        // Must stay off: KeepWorldIn fails on a server that is already running, so the world is
        // read first.
        server.listenAtOnce = false;
        auto game = std::make_unique<GameServer>(server);
        EXPECT_TRUE(StandAlone::Serve(*game, options));
        return game;
    }

    size_t Accounts(GameServer& server) {
        return server.WithWorld([](GameWorld& world) { return world.Part<AccountWorld>().accounts.size(); });
    }

    platform::testing::TempFolder work{"kept-world"};
    StandAlone::Options options;
};

// Twenty accounts are made, then three workers log in without pause while the server is destroyed
// and started again on the same port. Lost connections and forgotten sessions are expected and
// retried; any other refusal fails the test, and at the end every acknowledged account must still
// be known.
TEST_F(KeptWorldTest, ARestartUnderLoadRefusesNoKnownAccountAndLosesNoAcknowledgedOne) {
    auto server = Serve();
    const int port = server->Port();
    std::vector<std::pair<std::string, std::string>> known;  // seqID, device
    {
        RawCaller caller(port);
        ASSERT_TRUE(caller.Open());
        for (int i = 0; i < 20; ++i) {
            const std::string device = "old-" + std::to_string(i);
            const std::string seqID = LogIn(caller, "", device);
            ASSERT_FALSE(seqID.empty() || seqID.starts_with("refused"));
            known.emplace_back(seqID, device);
        }
    }

    std::atomic<bool> stop = false;
    std::atomic<int> answeredByTheNewServer = 0;
    std::atomic<bool> restarted = false;
    std::mutex mutex;
    std::vector<std::string> refusals;
    std::vector<std::pair<std::string, std::string>> made;
    auto load = [&](int worker) {
        RawCaller caller(port);
        bool open = false;
        for (int round = 0; !stop; ++round) {
            // While the server is down, opening fails and the worker simply tries again in the
            // next round.
            if (!open && !(open = caller.Open())) continue;
            // Walks the known accounts in a circle: with 20 of them, round 23 uses number 3.
            const auto& [seqID, device] = known[round % known.size()];
            // Worker and round make the device name unique, as in "new-1-7", so each new account
            // has a device of its own.
            const std::string device2 = "new-" + std::to_string(worker) + "-" + std::to_string(round);
            for (const auto& [id, dev] : {std::pair(seqID, device), std::pair(std::string(), device2)}) {
                const std::string answer = LogIn(caller, id, dev);
                // Taken after the answer has come, so that the workers' requests overlap at the
                // server.
                std::lock_guard lock(mutex);
                if (answer.empty()) {
                    // Without an answer nothing was acknowledged, so an account that may have been
                    // made is not demanded later.
                    open = false;
                } else if (answer == "refused: \"401\"") {
                    // The restarted server forgot the session.
                    open = false;
                } else if (answer.starts_with("refused")) {
                    refusals.push_back((id.empty() ? "new account: " : id + ": ") + answer);
                } else {
                    if (id.empty()) made.emplace_back(answer, dev);
                    if (restarted) ++answeredByTheNewServer;
                }
                // The session is gone, so the rest of the pair is skipped and the next round opens
                // a new one.
                if (!open) break;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back(load, w);
    // The restart waits for ten new accounts, so that it happens under load. The yield runs after
    // the loop body, when the lock is already released and the workers can go on.
    for (bool enough = false; !enough; std::this_thread::yield()) {
        std::lock_guard lock(mutex);
        enough = made.size() >= 10;
    }
    // The old server has to be gone first: it holds the port, and it writes the folder the next
    // one reads.
    server.reset();
    restarted = true;
    server = Serve(port);
    ASSERT_TRUE(server->Running());
    // Keeps the load up until enough answers have come after the restart.
    while (answeredByTheNewServer < 60)
        std::this_thread::yield();
    stop = true;
    for (auto& w : workers)
        w.join();
    // Compared with an empty list rather than by size, so that a failure prints the refusals.
    EXPECT_EQ(refusals, std::vector<std::string>());

    // A second restart, so that accounts acknowledged after the first one are checked from the
    // files as well.
    server.reset();
    options.archive = work.Path() / "clientData.zip";  // built once is enough
    server = Serve(port);
    RawCaller caller(port);
    ASSERT_TRUE(caller.Open());
    std::vector<std::pair<std::string, std::string>> all = known;
    all.insert(all.end(), made.begin(), made.end());
    // A known account answers with its own seqID; a refusal, a missing reply or a newly made
    // account would give another text.
    for (const auto& [seqID, device] : all)
        EXPECT_EQ(LogIn(caller, seqID, device), seqID) << "acknowledged on " << device;
}

TEST_F(KeptWorldTest, AServerThatIsAlreadyAnsweringReadsNoWorld) {
    // With default options the server is already answering, so reading a world into it must fail,
    // both directly and through StandAlone.
    GameServer answering;
    EXPECT_FALSE(KeepWorldIn(answering, work.Path()));
    EXPECT_FALSE(StandAlone::Serve(answering, options));
}

// The work folder takes no file longer than the limit while it lasts.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, the
        // write fails with an error instead, which is the case under test; so this comes before
        // the limit is set.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered: an unprivileged process could not raise the hard one
        // again. The limit holds for the whole process, the server's threads included.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes before the signal handling, so no write meets the limit with the default
        // action back in place.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(KeptWorldTest, AChangeTheFolderCannotTakeIsRefusedAndNothingAcknowledgedIsLost) {
    auto server = Serve();
    RawCaller caller(server->Port());
    ASSERT_TRUE(caller.Open());
    std::vector<std::pair<std::string, std::string>> acknowledged;
    for (int i = 0; i < 3; ++i) {
        const std::string device = "before-" + std::to_string(i);
        acknowledged.emplace_back(LogIn(caller, "", device), device);
    }
    // The larger of the two, so that neither file is over the limit at the start: 3000 bytes would
    // give a limit of 4500.
    const auto size = std::max(std::filesystem::file_size(work.Path() / "accounts.json"),
                               std::filesystem::file_size(work.Path() / "players.json"));
    int refused = 0;
    {
        // Room for a few more accounts, not for forty.
        FileSizeLimit full(size + size / 2);
        for (int i = 0; i < 40; ++i) {
            const std::string device = "full-" + std::to_string(i);
            // Called directly instead of through LogIn, because the text of the refusal is checked
            // too.
            auto reply = caller.Call("Login", Device("", device));
            ASSERT_TRUE(reply);
            if (reply->contains("error")) {
                EXPECT_TRUE(reply->at("error").get<std::string>().starts_with("server error: the change cannot be kept"))
                    << reply->dump();
                ++refused;
            } else {
                ASSERT_EQ(reply->value("errorCode", -1), 0) << reply->dump();
                acknowledged.emplace_back((*reply)["userDataCache"]["seqID"], device);
            }
        }
        // Without a single refusal the limit was not reached and the test would show nothing.
        EXPECT_GT(refused, 0);
        EXPECT_EQ(Accounts(*server), acknowledged.size()) << "a refused account is undone";
    }
    // Once there is room again, the server goes on keeping what it answers.
    acknowledged.emplace_back(LogIn(caller, "", "after"), "after");

    server.reset();
    server = Serve();
    // The count now comes from the files: it would be lower if an acknowledged account were lost
    // and higher if an undone one had been written.
    EXPECT_EQ(Accounts(*server), acknowledged.size());
    RawCaller again(server->Port());
    ASSERT_TRUE(again.Open());
    for (const auto& [seqID, device] : acknowledged)
        EXPECT_EQ(LogIn(again, seqID, device), seqID) << device;
}

TEST_F(KeptWorldTest, ARequestPostedAgainGetsTheFirstAnswerAndChangesNothing) {
    auto server = Serve();
    RawCaller caller(server->Port());
    ASSERT_TRUE(caller.Open());
    // Encrypted once and posted as it is, so each repeat carries the same session and token.
    const std::string body = caller.Body(Device("", "replayed"));
    auto first = caller.Post("Login", body);
    ASSERT_TRUE(first);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(caller.Post("Login", body), first);
    // Three posts of one body made one account.
    EXPECT_EQ(Accounts(*server), 1u);
    // A new token is a new call.
    EXPECT_NE(LogIn(caller, "", "replayed"), (*caller.Read(first))["userDataCache"]["seqID"]);
    EXPECT_EQ(Accounts(*server), 2u);
    // Long after, the first answer is no longer at hand: the request is refused, still not carried out.
    for (int i = 0; i < 300; ++i)
        ASSERT_FALSE(caller.Call("GetServerTime", Json::object())->contains("error"));
    // The token is still known as used although its answer has been dropped.
    EXPECT_EQ(caller.Post("Login", body), Json({{"result", ""}, {"code", "1"}, {"error", "repeated request"}}));
    EXPECT_EQ(Accounts(*server), 2u);
}

TEST_F(KeptWorldTest, TheClientsRetryWithItsTokenUnderANewSessionIsCarriedOut) {
    auto server = Serve();
    platform::testing::TestEngine engine;
    auto call = [&](const std::string& function, Json param) {
        auto output = std::make_shared<ServerResponseObject>();
        // The client's call runs as a task that moves on only while the engine is stepped. The
        // output is shared with it, so the result can be read once it has finished.
        platform::TaskHandle handle = engine->Tasks().Start(
            ServerUtil::RESTCall(server->Gateway(), function, std::make_shared<Json>(std::move(param)), output));
        EXPECT_TRUE(engine.StepUntilReal([&] { return !handle.IsRunning(); }));
        EXPECT_FALSE(output->IsFailed) << output->Result;
        return output->Result;
    };
    ASSERT_FALSE(call("Login", Device("", "first")).empty());
    // The session is refused once: the client opens another and sends the same call with the same token.
    server->Force("Login", GameServer::ForcedReply::Error("401"));
    auto reply = platform::ParseJson(call("Login", Device("", "retried")));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["errorCode"], 0);
    // One account for each device: the refused try made none.
    EXPECT_EQ(Accounts(*server), 2u);
    const auto calls = server->Calls();
    ASSERT_GE(calls.size(), 2u);
    // The last three calls are the refused login, the opening of the new session and the retry, so
    // the first try is third from the end.
    EXPECT_EQ(calls.back().Param()["token"], calls[calls.size() - 3].Param()["token"])
        << "the retry carries the first try's token";
}

}  // namespace
