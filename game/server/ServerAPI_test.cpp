/*
 * Tests what the ServerAPI operations have in common: the runner object that carries their tasks,
 * the fate of requests when the scene changes, and the judging of replies. Operations create the
 * runner on demand in the active scene, and it goes away with that scene together with the tasks
 * it carries. The tests step the engine by hand and set up replies, gates and clock values on the
 * bed's server. Responses pass through Judge, which turns even malformed replies into a verdict.
 */
#include "game/server/ServerAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/server/api/StartupRecords.h"
#include "game/services/CoroutineHub.h"
#include "game/testing/ServerTestBed.h"
#include "platform/engine/SceneManager.h"

namespace {

using platform::LogLevel;
using Response = std::shared_ptr<ServerResponseObject>;
using Verdict = ServerAPI::Verdict;

// Searches by name through the scene manager, so a second runner is noticed even if ServerAPI no
// longer points to it.
int CountObjectsNamed(const std::string& name) {
    int n = 0;
    platform::Scenes().ForEachObject([&](platform::SceneObject& o) { n += o.Name() == name; });
    return n;
}

class ServerAPITest : public ::testing::Test {
protected:
    // Operations need an active scene to put their runner in. Room is where the tests begin and
    // Title the scene they change to; the step completes the load.
    ServerAPITest() {
        platform::Scenes().RegisterScene("Room", [](platform::Scene&) {});
        platform::Scenes().RegisterScene("Title", [](platform::Scene&) {});
        platform::Scenes().LoadScene("Room");
        bed.engine->Step();
    }

    // Frames with pauses for the server, whatever happens meanwhile.
    void StepAWhile(int frames = 60) {
        for (int i = 0; i < frames; ++i) {
            bed.engine->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A session, so that the next request goes out in the frame of its call.
    void OpenSession() {
        bool done = false;
        ServerAPI::GetServerTime([&](const std::string&) { done = true; });
        ASSERT_TRUE(bed.StepUntil([&] { return done; }));
    }

    ServerTestBed bed;
};

TEST_F(ServerAPITest, TheRunnerBelongsToTheCurrentSceneAndIsMadeAgainAfterASceneChange) {
    // Loading a scene does not create the runner; the first operation does.
    EXPECT_EQ(ServerAPI::coroutineHub(), nullptr);
    EXPECT_EQ(CountObjectsNamed("coroutineHub"), 0);

    ServerAPI::IsKeyUsable("k", nullptr);
    CoroutineHub* first = ServerAPI::coroutineHub();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "coroutineHub");
    EXPECT_TRUE(first->Object().ActiveSelf());
    // The runner has to be a root object of the active scene, because that ties its lifetime to
    // the scene's.
    const auto& roots = platform::Scenes().GetActiveScene()->RootObjects();
    EXPECT_TRUE(
        std::any_of(roots.begin(), roots.end(), [&](const auto& o) { return o.get() == &first->Object(); }));
    // Calling Initial while a runner exists keeps that runner and adds no second one.
    ServerAPI::Initial();
    EXPECT_EQ(ServerAPI::coroutineHub(), first);
    EXPECT_EQ(CountObjectsNamed("coroutineHub"), 1);

    platform::Scenes().LoadScene("Title");
    bed.engine->Step();
    // After the change the accessor gives null and not the destroyed object. The pointer in first
    // must not be used from here on.
    EXPECT_EQ(ServerAPI::coroutineHub(), nullptr);
    EXPECT_EQ(CountObjectsNamed("coroutineHub"), 0);

    Response got;
    ServerAPI::IsKeyUsable("k", [&](Response r) { got = r; });
    EXPECT_NE(ServerAPI::coroutineHub(), nullptr);
    EXPECT_EQ(CountObjectsNamed("coroutineHub"), 1);
    ASSERT_TRUE(bed.StepUntil([&] { return got != nullptr; }));
    EXPECT_EQ(ServerAPI::Judge<APIData::IsKeyUsableResult>(*got).verdict, Verdict::Success);
}

// Unlike clock requests, these do not exclude each other: both are sent, and each callback gets a
// response object of its own.
TEST_F(ServerAPITest, TwoOperationsInOneFrameBothGoOutEachWithItsOwnOutcome) {
    bed.World([](AccountWorld& world) {
        world.featureKeys["on"] = true;
        world.featureKeys["off"] = false;
    });
    Response on, off;
    ServerAPI::IsKeyUsable("on", [&](Response r) { on = r; });
    ServerAPI::IsKeyUsable("off", [&](Response r) { off = r; });
    ASSERT_TRUE(bed.StepUntil([&] { return on && off; }));

    EXPECT_NE(on, off);
    auto onReply = ServerAPI::Judge<APIData::IsKeyUsableResult>(*on);
    auto offReply = ServerAPI::Judge<APIData::IsKeyUsableResult>(*off);
    ASSERT_EQ(onReply.verdict, Verdict::Success);
    ASSERT_EQ(offReply.verdict, Verdict::Success);
    EXPECT_TRUE(onReply.record->answer);
    EXPECT_FALSE(offReply.record->answer);
    EXPECT_EQ(bed.server.CallCount("IsKeyUsable"), 2);
}

TEST_F(ServerAPITest, ASceneChangeAbandonsRequestsInFlightWithoutCallbacksOrCacheChanges) {
    ClientData& data = ClientData::instance();
    // Clock value 0 is logged as 08:00 on the first of January 1970, so the client's server time
    // runs eight hours ahead of UTC.
    bed.server.WithWorld([](GameWorld& world) { world.clock = [] { return int64_t{0}; }; });
    data.SyncServerTime();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().Contains("Server time: 1970-01-01 08:00:00"); }));
    // Kept to show later that the abandoned clock reply changed neither the base time nor the
    // moment of the last sync.
    const platform::DateTime base = data._serverTime;
    const float syncedAt = data.lastSyncTimeSinceStartup;

    // Both requests are held at the server until the scene they were started in is gone.
    bed.server.WithWorld([](GameWorld& world) { world.clock = [] { return int64_t{86400000}; }; });
    auto loginGate = ServerGate::Install(bed.server, "Login");
    auto clockGate = ServerGate::Install(bed.server, "GetServerTime");
    bool loginCalledBack = false;
    ServerAPI::Login([&](Response) { loginCalledBack = true; });
    data.SyncServerTime();
    EXPECT_TRUE(ServerAPI::timeSynchronizing());
    platform::Scenes().LoadScene("Title");
    // One arrival is enough to go on; both are awaited after the gates are open.
    ASSERT_TRUE(bed.StepUntil([&] { return loginGate->Entered() + clockGate->Entered() >= 1; }));
    EXPECT_EQ(ServerAPI::coroutineHub(), nullptr);
    loginGate->Open();
    clockGate->Open();
    ASSERT_TRUE(bed.StepUntil([&] { return loginGate->Entered() == 1 && clockGate->Entered() == 1; }));
    // Gives both replies time to reach the client, so the checks below would catch a callback or a
    // cache change that came late.
    StepAWhile();

    EXPECT_FALSE(loginCalledBack);
    EXPECT_EQ(data._serverTime, base);
    EXPECT_EQ(data.lastSyncTimeSinceStartup, syncedAt);
    EXPECT_EQ(bed.engine.Log().Count("Server time: 1970-01-02 08:00:00"), 0);
    // The abandoned clock request let go of its mark, so the new scene's request goes out.
    EXPECT_FALSE(ServerAPI::timeSynchronizing());

    // The gates stay open, so this request passes and now sets the time that the abandoned one
    // must not have set.
    data.SyncServerTime();
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().Contains("Server time: 1970-01-02 08:00:00"); }));
    EXPECT_EQ(data._serverTime, platform::DateTime::FromParts(1970, 1, 2, 8));
}

// A failed transfer is judged first, then missing text, then text that does not parse into the
// record, and last the sign of errorCode. Only a negative errorCode makes a parsed record Refused.
TEST_F(ServerAPITest, RepliesAreJudgedInOneOrderAndNothingTheServerSendsBreaksTheClient) {
    using Forced = GameServer::ForcedReply;
    // The record flag says whether a parsed record is expected beside the verdict. It separates
    // the two kinds of Refused.
    struct Case {
        const char* what;
        std::function<void(GameServer&)> arrange;
        Verdict verdict;
        bool record;
        std::string message;
    };
    // Registers a handler whose text takes the server's normal reply path, while forced replaces
    // the reply itself and can therefore break the outer layers.
    auto output = [](std::string text) {
        return [text](GameServer& server) {
            server.Register("GetClientInfo",
                            [text](const GameServer::Call&) { return GameServer::Reply::Text(text); });
        };
    };
    auto forced = [](Forced reply) {
        return [reply](GameServer& server) { server.Force("GetClientInfo", reply); };
    };
    const Case cases[] = {
        {"refused by the server", forced(Forced::Error("maintenance")), Verdict::FailedOrDisconnect, false,
         ""},
        {"HTTP error status", forced(Forced::HttpStatus(502)), Verdict::FailedOrDisconnect, false, ""},
        {"body that is not JSON", forced(Forced::Body("<html>")), Verdict::FailedOrDisconnect, false, ""},
        {"output that is not Base64", forced(Forced::Content(R"({"output":"%%%"})")),
         Verdict::FailedOrDisconnect, false, ""},
        {"no record at all", forced(Forced::Content(R"({"output":""})")), Verdict::Empty, false, ""},
        {"the text null", output("null"), Verdict::Refused, false, ""},
        {"text that is not JSON", output("{not json"), Verdict::Refused, false, ""},
        {"a list", output("[1,2]"), Verdict::Refused, false, ""},
        {"a mistyped member", output(R"({"errorCode":0,"RelayRealtimeRegion":"eu"})"), Verdict::Refused,
         false, ""},
        {"a negative errorCode", output(R"({"errorCode":-5,"result":"維護中"})"), Verdict::Refused, true,
         "維護中"},
        {"a negative errorCode without text", output(R"({"errorCode":-1})"), Verdict::Refused, true, ""},
        {"a positive errorCode", output(R"({"errorCode":3,"result":"note"})"), Verdict::Success, true, ""},
        {"an empty object", output("{}"), Verdict::Success, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the regular handlers back first, so a handler registered by an earlier case does
        // not answer in this one. The case's own arrangement must come after it.
        RegisterAccountFunctions(bed.server);
        c.arrange(bed.server);
        Response got;
        ServerAPI::DownloadClientInfo([&](Response r) { got = r; });
        ASSERT_TRUE(bed.StepUntil([&] { return got != nullptr; }));
        auto judged = ServerAPI::Judge<APIData::ClientInfo>(*got);
        EXPECT_EQ(judged.verdict, c.verdict);
        EXPECT_EQ(judged.record.has_value(), c.record);
        // The message is filled from result on a refusal alone: the positive errorCode 3 carries
        // the text "note", yet its message stays empty.
        EXPECT_EQ(judged.message, c.message);
    }
}

// Missing keys leave numbers at 0 and strings empty, and an unknown key is ignored whatever its
// type. A missing errorCode thus counts as success.
TEST_F(ServerAPITest, ARecordLackingKeysLeavesThoseMembersEmpty) {
    bed.server.Register("GetClientInfo", [](const GameServer::Call&) {
        return GameServer::Reply::Text(R"({"cdnurl":"http://cdn.test/","unknown":[1]})");
    });
    Response got;
    ServerAPI::DownloadClientInfo([&](Response r) { got = r; });
    ASSERT_TRUE(bed.StepUntil([&] { return got != nullptr; }));
    auto judged = ServerAPI::Judge<APIData::ClientInfo>(*got);
    ASSERT_EQ(judged.verdict, Verdict::Success);
    EXPECT_EQ(judged.record->errorCode, 0);
    EXPECT_EQ(judged.record->cdnurl, "http://cdn.test/");
    EXPECT_EQ(judged.record->fileurl, "");
    EXPECT_EQ(judged.record->RelayRealtimeRegion, 0);
    EXPECT_EQ(judged.record->RelayChatAppID, "");
}

// Both requests are sent although nobody receives the outcome. ChangeName requires a callback and
// logs a warning, while IsKeyUsable accepts null silently.
TEST_F(ServerAPITest, AMissingCallbackIsSkippedAndLoggedWhereOneIsRequired) {
    ServerAPI::IsKeyUsable("k", nullptr);
    ServerAPI::ChangeName("n", nullptr);
    ASSERT_TRUE(bed.StepUntil(
        [&] { return bed.server.CallCount("IsKeyUsable") == 1 && bed.server.CallCount("ChangeName") == 1; }));
    // The counts above show that the requests arrived. These frames let the replies come back, so
    // the delivery with a null callback is run too.
    StepAWhile(10);
    EXPECT_TRUE(
        bed.engine.Log().Contains(LogLevel::Warning, "ServerAPI.ChangeName called without a callback"));
    EXPECT_FALSE(bed.engine.Log().AnyContains("ServerAPI.IsKeyUsable"));
}

}  // namespace
