/*
 * Exercises the start-up and account calls of ServerAPI against the bed's game server and checks
 * both ends, the parameter text that reaches the server and the outcome that comes back. A test
 * starts an operation, steps the engine until a callback or condition comes true, then judges the
 * response into a verdict, a record and a message. The operations read their account and device
 * values from ClientData and the engine's device, so those are set before the call. The clock
 * tests also watch the mark shared by clock requests, the retry log and the moments of sending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/PlayerRecords.h"
#include "game/server/api/StartupRecords.h"
#include "game/testing/ServerTestBed.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "tools/content_server/ContentServer.h"

namespace {

using platform::Json;
using platform::LogLevel;
using Response = std::shared_ptr<ServerResponseObject>;
using Verdict = ServerAPI::Verdict;

// The text _GetServerTime logs before a retry pause. The last attempt of a burst logs another
// line, so a burst of five failures leaves four of these.
constexpr const char* kRetryLine = "Get server time failed, retry...";

// Sets fixed values, because the wire test compares the avatar's JSON literally: BOY appears there
// as 1 and the ids as strings.
ClientData::AvatarData Look() {
    ClientData::AvatarData look;
    look.gender = ClientData::AvatarGender::BOY;
    look.voiceID = "3";
    look.faceID = "12";
    look.hairID = "7";
    look.hairColorID = "2";
    return look;
}

// An empty seqID stands for a device without an account. A seqID the server does not know is
// another case and is refused at log-in.
LocalDataCacheObject DeviceRecord(std::string seqID, std::string deviceID, std::string publicID) {
    LocalDataCacheObject record;
    record.seqID = std::move(seqID);
    record.deviceID = std::move(deviceID);
    record.publicID = std::move(publicID);
    return record;
}

// googletest builds a new fixture for every test, so accounts, forced replies and call counts in
// the bed do not carry over from one test to the next.
class StartupOperationsTest : public ::testing::Test {
protected:
    // Runs one operation that delivers an outcome, to its delivery.
    Response Run(const std::function<void(ServerAPI::callback_sro)>& start) { return bed.Run(start); }

    // Record selects the type the reply is parsed into. The record in the result is optional and
    // can be missing on a refusal, so check the verdict or the record before dereferencing it.
    template <typename Record>
    ServerAPI::Judged<Record> RunAndJudge(const std::function<void(ServerAPI::callback_sro)>& start) {
        return bed.RunAndJudge<Record>(start);
    }

    // A new account for this device, taken into the device record as the title scene would.
    APIData::LoginResult LogInAsNewDevice(const std::string& deviceID) {
        // The empty seqID makes the server open an account. Once the reply's record replaces this
        // one, CreateAvatar and UseTransferID send the new account's seqID, since both read it
        // from LocalDataCache.
        ClientData::instance().LocalDataCache = DeviceRecord("", deviceID, "");
        auto login = RunAndJudge<APIData::LoginResult>(ServerAPI::Login);
        EXPECT_EQ(login.verdict, Verdict::Success);
        // ASSERT macros cannot be used in a function that returns a value. A failed log-in
        // therefore gives an empty result, which callers detect by its missing userDataCache.
        if (login.verdict != Verdict::Success || !login.record->userDataCache) return {};
        ClientData::instance().LocalDataCache = login.record->userDataCache;
        return *login.record;
    }

    // Opens a session, so that the next request goes out in the frame of its call.
    void OpenSession() {
        // The clock request serves merely as a first exchange with the server; its reply text is
        // ignored.
        bool done = false;
        ServerAPI::GetServerTime([&](const std::string&) { done = true; });
        ASSERT_TRUE(bed.StepUntil([&] { return done; }));
        // Forgets the call and log lines made by opening the session, so that tests can state
        // absolute counts such as one clock request or four retry lines.
        bed.server.ClearCalls();
        bed.engine.Log().Clear();
    }

    ServerTestBed bed;
};

// Compares whole parameter texts, so a changed key order, an extra key or a missing one fails the
// case, even where the parsed JSON would be equal.
TEST(StartupOperations, EachOperationPutsItsKeysOnTheWireInOrder) {
    // An empty cachedUID means that no UID key is expected, unless the operation sets one itself,
    // as character creation does.
    struct Case {
        const char* what;
        std::string cachedUID;
        std::optional<std::string> pushID;
        std::string function;
        std::function<void(std::function<void()> done)> start;
        // The parameter text the server deciphers, up to the token.
        std::string beforeToken;
    };
    // Adapts an operation with a response callback to the table's start signature. The response is
    // dropped, because this test looks at what was sent and not at the answer.
    auto sro = [](std::function<void(ServerAPI::callback_sro)> start) {
        return [start](std::function<void()> done) { start([done](Response) { done(); }); };
    };
    // Must match the DeviceRecord assigned in the loop below, member for member and in this order.
    const std::string userCache = R"("userCache":{"seqID":"s-1","deviceID":"dev-1","publicID":"p-1"})";
    // The place of UID differs by operation. Login's own keys come first and the cached u-9
    // follows pushID, while ChangeName and IsKeyUsable start from NewParamWithUID and so lead with
    // it. CreateAvatar sets UID to the device record's s-1, and the cached u-9 must not replace
    // it.
    const Case cases[] = {
        {"clock", "", std::nullopt, "GetServerTime",
         [](auto done) { ServerAPI::GetServerTime([done](const std::string&) { done(); }); }, R"({)"},
        {"clock with a cached UID", "u-9", std::nullopt, "GetServerTime",
         [](auto done) { ServerAPI::GetServerTime([done](const std::string&) { done(); }); },
         R"({"UID":"u-9",)"},
        {"client information", "", std::nullopt, "GetClientInfo", sro(ServerAPI::DownloadClientInfo), R"({)"},
        {"log-in of a new player", "", std::nullopt, "Login", sro(ServerAPI::Login),
         "{" + userCache + R"(,"platform":11,"pushID":null,)"},
        {"log-in with a cached UID and a push id", "u-9", "push-1", "Login", sro(ServerAPI::Login),
         "{" + userCache + R"(,"platform":11,"pushID":"push-1","UID":"u-9",)"},
        {"character creation names the device record's account", "u-9", std::nullopt, "CreateAvatar",
         sro([](auto cb) { ServerAPI::CreateAvatar(cb, Look(), "Hana", 1001); }),
         R"({"UID":"s-1","name":"Hana","avatar":{"gender":1,"voiceID":"3","faceID":"12","hairID":"7",)"
         R"("hairColorID":"2"},"weaponID":1001,)"},
        {"transfer code", "", std::nullopt, "GetTransferID", sro(ServerAPI::GetTransferID), R"({)"},
        {"transfer code with a cached UID", "u-9", std::nullopt, "GetTransferID",
         sro(ServerAPI::GetTransferID), R"({"UID":"u-9",)"},
        {"transfer use", "", std::nullopt, "UseTransferID",
         sro([](auto cb) { ServerAPI::UseTransferID("CODE42", cb); }),
         R"({"originSeqID":"s-1","transferID":"CODE42","deviceID":"dev-new","platform":11,)"},
        {"name change", "u-9", std::nullopt, "ChangeName",
         sro([](auto cb) { ServerAPI::ChangeName("Rin", cb); }), R"({"UID":"u-9","newName":"Rin",)"},
        {"feature switch of a lobby character", "u-9", std::nullopt, "IsKeyUsable",
         sro([](auto cb) { ServerAPI::IsKeyUsable("LobbyNPCFunction_" + std::to_string(7), cb); }),
         R"({"UID":"u-9","key":"LobbyNPCFunction_7",)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bed for each case keeps the recorded calls apart, so the count of one below holds for
        // this case alone.
        ServerTestBed fresh;
        ClientData& data = ClientData::instance();
        // The fields the operations read are assigned in every case, so no case depends on what
        // the one before left in ClientData.
        data.UID = c.cachedUID;
        data.LocalDataCache = DeviceRecord("s-1", "dev-1", "p-1");
        data.SystemSetting().PushID = c.pushID;
        // Differs from the record's dev-1 on purpose: the transfer case then proves that deviceID
        // is taken from the engine's device and not from the device record.
        fresh.engine->Device().uniqueIdentifier = "dev-new";

        bool done = false;
        c.start([&] { done = true; });
        ASSERT_TRUE(fresh.StepUntil([&] { return done; }));
        // Keeps the calls of the operation under test, so other traffic cannot disturb the count.
        std::vector<GameServer::CallRecord> sent;
        for (const auto& call : fresh.server.Calls())
            if (call.function == c.function) sent.push_back(call);
        ASSERT_EQ(sent.size(), 1u);
        // The token is not known beforehand, so it is read from the sent text and put back into
        // the expected one. With a missing token the default 0 is used and the comparison fails.
        // The closing brace shows that nothing follows the token.
        const int64_t token = sent[0].Param().value("token", int64_t{0});
        EXPECT_EQ(sent[0].paramText, c.beforeToken + R"("token":)" + std::to_string(token) + "}");
    }
}

// The session is opened first, because otherwise the time of the first sending would include more
// than the operation's own delay.
TEST_F(StartupOperationsTest, ClientInformationAndCharacterCreationWaitHalfASecondTheOthersGoAtOnce) {
    OpenSession();
    struct Case {
        const char* what;
        std::function<void()> start;
        double wait;
    };
    const Case cases[] = {
        {"client information", [] { ServerAPI::DownloadClientInfo([](Response) {}); }, 0.5},
        {"character creation", [] { ServerAPI::CreateAvatar([](Response) {}, Look(), "Hana", 1); }, 0.5},
        {"transfer code", [] { ServerAPI::GetTransferID([](Response) {}); }, 0},
    };
    platform::HttpClient& http = bed.engine->Http();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request of the previous case must have ended, or its outstanding count would be
        // taken for the new case's sending.
        ASSERT_TRUE(bed.StepUntil([&] { return http.Outstanding() == 0; }));
        const double calledAt = bed.engine->GetTime().GameTime();
        c.start();
        // An operation without a delay has its request under way when start returns, so its
        // sending time is the time of the call. The value -1 means not sent yet.
        double sentAt = http.Outstanding() > 0 ? calledAt : -1;
        // The limit of 120 frames makes an operation that never sends fail the assertion below
        // instead of looping forever.
        for (int frame = 0; frame < 120 && sentAt < 0; ++frame) {
            bed.engine->Step();
            if (http.Outstanding() > 0) sentAt = bed.engine->GetTime().GameTime();
        }
        ASSERT_GE(sentAt, 0);
        // A delay can end only on a frame, so a little lateness is allowed: a wait of 0.5 passes
        // from 0.5 up to just under 0.52 seconds. The 1e-9 absorbs rounding.
        EXPECT_GE(sentAt - calledAt, c.wait - 1e-9);
        EXPECT_LT(sentAt - calledAt, c.wait + 0.02);
    }
}

TEST_F(StartupOperationsTest, ClientInformationNamesTheContentServer) {
    // Declared before the content server that uses its path, so the folder is destroyed after it.
    platform::testing::TempFolder folder("content");
    ContentServer content(folder.Path());
    PointClientInfoAt(bed.server, content);
    auto info = RunAndJudge<APIData::ClientInfo>(ServerAPI::DownloadClientInfo);
    ASSERT_EQ(info.verdict, Verdict::Success);
    EXPECT_EQ(info.record->fileurl, content.FileUrl());
    EXPECT_EQ(info.record->cdnurl, content.FileUrl());
    // Compares the first four characters and leaves the rest of the version open.
    EXPECT_EQ(info.record->game_server_version.substr(0, 4), "0.8.");
    EXPECT_EQ(info.record->errorCode, 0);
}

// The steps build on each other: log in without an account, create the character, log in again,
// try to create it twice, then log in with an unknown seqID.
TEST_F(StartupOperationsTest, LogInMakesAnAccountForANewDeviceAndKnowsItAfterwards) {
    ClientData& data = ClientData::instance();
    const APIData::LoginResult first = LogInAsNewDevice("dev-1");
    ASSERT_TRUE(first.userDataCache);
    const LocalDataCacheObject record = *first.userDataCache;
    EXPECT_FALSE(record.seqID.empty());
    EXPECT_FALSE(record.publicID.empty());
    EXPECT_EQ(record.deviceID, "dev-1");
    // A new account has no avatar until CreateAvatar succeeds; the second log-in below then brings
    // one.
    EXPECT_FALSE(first.avatarData);

    auto made =
        RunAndJudge<APIData::LoginResult>([](auto cb) { ServerAPI::CreateAvatar(cb, Look(), "Hana", 1001); });
    ASSERT_EQ(made.verdict, Verdict::Success);
    ASSERT_TRUE(made.record->avatarData);
    // Comparing the JSON texts covers all serialized members of the avatar at once.
    EXPECT_EQ(platform::ToJsonText(*made.record->avatarData), platform::ToJsonText(Look()));
    bed.World([&](AccountWorld& world) {
        const AccountWorld::Account* account = world.FindBySeqID(record.seqID);
        // Inside a lambda a failed ASSERT leaves just the lambda, which is enough here to keep the
        // null account from being dereferenced.
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->name, "Hana");
        EXPECT_EQ(account->weaponID, 1001);
    });

    auto again = RunAndJudge<APIData::LoginResult>(ServerAPI::Login);
    ASSERT_EQ(again.verdict, Verdict::Success);
    // The second log-in must find the same account, so the whole device record has to come back
    // unchanged.
    EXPECT_EQ(platform::ToJsonText(*again.record->userDataCache), platform::ToJsonText(record));
    ASSERT_TRUE(again.record->avatarData);
    EXPECT_EQ(again.record->avatarData->faceID, "12");

    auto twice =
        RunAndJudge<APIData::LoginResult>([](auto cb) { ServerAPI::CreateAvatar(cb, Look(), "Hana", 1); });
    EXPECT_EQ(twice.verdict, Verdict::Refused);
    // A refusal with a record means the server answered with a negative errorCode. Without this
    // check, a reply that could not be parsed would be Refused as well.
    ASSERT_TRUE(twice.record);
    EXPECT_LT(twice.record->errorCode, 0);

    // A known device with an unknown seqID is refused and gets no new account, unlike the empty
    // seqID at the start. That is why the world still holds one account at the end.
    data.LocalDataCache = DeviceRecord("nobody", "dev-1", "");
    auto unknown = RunAndJudge<APIData::LoginResult>(ServerAPI::Login);
    EXPECT_EQ(unknown.verdict, Verdict::Refused);
    ASSERT_TRUE(unknown.record);
    EXPECT_EQ(unknown.record->errorCode, -3);
    EXPECT_FALSE(unknown.message.empty());
    bed.World([](AccountWorld& world) { EXPECT_EQ(world.accounts.size(), 1u); });
}

TEST_F(StartupOperationsTest, ATransferCodeMovesTheAccountToAnotherDeviceOnce) {
    const APIData::LoginResult owner = LogInAsNewDevice("old-phone");
    ASSERT_TRUE(owner.userDataCache);
    // Requested before the second log-in, while the first account is the current one, so that the
    // code stands for that account.
    auto code = RunAndJudge<APIData::GetTransferResult>(ServerAPI::GetTransferID);
    ASSERT_EQ(code.verdict, Verdict::Success);
    ASSERT_FALSE(code.record->transferID.empty());

    // The other device has an account of its own before it takes over the first.
    bed.engine->Device().uniqueIdentifier = "new-phone";
    // Acting as the other phone takes two changes: the engine's identifier, which UseTransferID
    // sends as deviceID, and the device record, whose new seqID it sends as originSeqID.
    LogInAsNewDevice("new-phone");
    const std::string transferID = code.record->transferID;
    auto used =
        RunAndJudge<APIData::UseTransferResult>([&](auto cb) { ServerAPI::UseTransferID(transferID, cb); });
    ASSERT_EQ(used.verdict, Verdict::Success);
    // The reply names the first account and not the one the new phone had made for itself. The
    // account keeps its seqID and publicID; its deviceID is what changes.
    EXPECT_EQ(used.record->seqID, owner.userDataCache->seqID);
    EXPECT_EQ(used.record->publicID, owner.userDataCache->publicID);
    bed.World([&](AccountWorld& world) {
        EXPECT_EQ(world.FindBySeqID(owner.userDataCache->seqID)->deviceID, "new-phone");
    });

    // A code that has been used is refused just like one that never existed.
    for (const std::string& again : {transferID, std::string("NOSUCHCODE")}) {
        auto refused =
            RunAndJudge<APIData::UseTransferResult>([&](auto cb) { ServerAPI::UseTransferID(again, cb); });
        EXPECT_EQ(refused.verdict, Verdict::Refused) << again;
    }
}

TEST_F(StartupOperationsTest, ChangeNameAnswersWithThePlayersRecord) {
    const APIData::LoginResult login = LogInAsNewDevice("dev-1");
    ASSERT_TRUE(login.userDataCache);
    auto renamed = RunAndJudge<APIData::UserDataResponse>([](auto cb) { ServerAPI::ChangeName("Rin", cb); });
    ASSERT_EQ(renamed.verdict, Verdict::Success);
    ASSERT_TRUE(renamed.record->userdata);
    EXPECT_EQ(renamed.record->userdata->name, "Rin");
    // The reply names the account by its UID, never by the device record's secret.
    const std::string uid = bed.World(
        [&](AccountWorld& world) { return world.FindBySeqID(login.userDataCache->seqID)->uid; });
    EXPECT_EQ(renamed.record->UID, uid);
    EXPECT_NE(renamed.record->UID, login.userDataCache->seqID);

    // _ChangeName sends the name as it is, so the refusal of an empty one comes from the server.
    auto empty = RunAndJudge<APIData::UserDataResponse>([](auto cb) { ServerAPI::ChangeName("", cb); });
    EXPECT_EQ(empty.verdict, Verdict::Refused);
}

TEST_F(StartupOperationsTest, IsKeyUsableAnswersTheServersSwitch) {
    // One key is switched off by name, and otherKeysUsable answers for keys without an entry, here
    // LobbyNPCFunction_4.
    bed.World([](AccountWorld& world) {
        world.featureKeys["LobbyNPCFunction_3"] = false;
        world.otherKeysUsable = true;
    });
    for (const auto& [key, answer] :
         {std::pair{"LobbyNPCFunction_3", false}, std::pair{"LobbyNPCFunction_4", true}}) {
        // A structured binding cannot be captured by a lambda in C++17, so the lambda captures
        // this string copy.
        const std::string asked = key;
        auto reply =
            RunAndJudge<APIData::IsKeyUsableResult>([&](auto cb) { ServerAPI::IsKeyUsable(asked, cb); });
        // A locked feature is still a successful request: the verdict tells that the server
        // answered, and the answer member holds yes or no.
        ASSERT_EQ(reply.verdict, Verdict::Success) << key;
        EXPECT_EQ(reply.record->answer, answer) << key;
        // A refusal names the caption to show.
        EXPECT_EQ(reply.record->result, answer ? "" : "LobbyNPCFunctionLocked") << key;
    }
}

// The first call takes the mark before it returns, so the second task ends at once. Its callback
// is not kept for the reply of the first.
TEST_F(StartupOperationsTest, TwoClockRequestsInOneFrameSendOneAndCallTheFirstCallerOnly) {
    OpenSession();
    int first = 0, second = 0;
    ServerAPI::GetServerTime([&](const std::string&) { ++first; });
    ServerAPI::GetServerTime([&](const std::string&) { ++second; });
    EXPECT_TRUE(ServerAPI::timeSynchronizing());
    ASSERT_TRUE(bed.StepUntil([&] { return first == 1; }));
    // Extra frames after the first reply give a second request or a late callback the chance to
    // show up before the counts are checked.
    for (int i = 0; i < 30; ++i)
        bed.engine->Step();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(bed.server.CallCount("GetServerTime"), 1);
    EXPECT_FALSE(ServerAPI::timeSynchronizing());
}

// A clock attempt counts as failed when the request fails or its text is empty. An errorCode of -2
// inside the text is neither, so there is no retry and the callback receives the text unaltered.
TEST_F(StartupOperationsTest, AClockReplyIsHandedOnAsTextWhateverItsErrorCode) {
    const std::string text = R"({"errorCode":-2,"result":"clock off","timeTicks":5})";
    bed.server.Register("GetServerTime",
                        [text](const GameServer::Call&) { return GameServer::Reply::Text(text); });
    std::string got;
    ServerAPI::GetServerTime([&](const std::string& json) { got = json; });
    ASSERT_TRUE(bed.StepUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, text);
    EXPECT_EQ(bed.engine.Log().Count(kRetryLine), 0);
}

// The moments at which requests leave the client, in the engine's unscaled seconds, while stepping until
// `done`; `answered` gets the moments their transfers ended.
std::vector<double> SendTimes(ServerTestBed& bed, const std::function<bool()>& done,
                              std::vector<double>* answered = nullptr) {
    std::vector<double> sent;
    platform::HttpClient& http = bed.engine->Http();
    // The operation was started before this call, so its first request may already be outstanding
    // and is recorded with the present time.
    int outstanding = http.Outstanding();
    if (outstanding > 0) sent.push_back(bed.engine->GetTime().RealtimeSinceStartup());
    // Watches the count of outstanding requests after each step: a rise from 0 to 1 is a sending,
    // a fall from 1 to 0 an ended transfer. This suits clock bursts, which have one request under
    // way at a time.
    bed.StepUntil([&] {
        const int now = http.Outstanding();
        if (now > outstanding) sent.push_back(bed.engine->GetTime().RealtimeSinceStartup());
        if (now < outstanding && answered) answered->push_back(bed.engine->GetTime().RealtimeSinceStartup());
        outstanding = now;
        return done();
    });
    return sent;
}

TEST_F(StartupOperationsTest, AFailedClockRequestIsSentAgainAfterAPauseWithTheSameCallback) {
    using Forced = GameServer::ForcedReply;
    OpenSession();
    // Three kinds of failure, used up one per request in this order: a refusal, an HTTP error and
    // a reply without text. The fourth request gets the server's normal answer.
    bed.server.Force("GetServerTime", Forced::Error("busy"));
    bed.server.Force("GetServerTime", Forced::HttpStatus(503));
    bed.server.Force("GetServerTime", Forced::Content(R"({"output":""})"));
    std::vector<std::string> got;
    ServerAPI::GetServerTime([&](const std::string& json) { got.push_back(json); });
    std::vector<double> answered;
    const std::vector<double> sent = SendTimes(bed, [&] { return !got.empty(); }, &answered);

    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("\"timeTicks\""), std::string::npos);
    EXPECT_EQ(bed.engine.Log().Count(kRetryLine), 3);
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Warning, kRetryLine));
    // Three failed attempts and the one that succeeded.
    ASSERT_EQ(sent.size(), 4u);
    // The pause doubles from one second. It runs from the failed answer: a transfer takes real time, in
    // which the frames go on.
    ASSERT_GE(answered.size(), 3u);
    // pauses[i] is the wait between the end of failed transfer i and sending i + 1.
    const double pauses[] = {1.0, 2.0, 4.0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The upper bound allows two frames of a sixtieth of a second, so the second pause may
        // measure from 2.0 to about 2.033 seconds.
        EXPECT_GE(sent[i + 1] - answered[i], pauses[i] - 1e-6);
        EXPECT_LE(sent[i + 1] - answered[i], pauses[i] + 2.0 / 60);
    }
    EXPECT_FALSE(ServerAPI::timeSynchronizing());
}

TEST_F(StartupOperationsTest, AClockBurstGivesUpAfterFiveAttemptsAndThenAcceptsANewRequest) {
    OpenSession();
    for (int i = 0; i < 5; ++i)
        bed.server.Force("GetServerTime", GameServer::ForcedReply::Error("busy"));
    int calls = 0, later = 0;
    ServerAPI::GetServerTime([&](const std::string&) { ++calls; });
    // Waits for the mark to fall, since a burst that gives up never calls its callback.
    const std::vector<double> sent = SendTimes(bed, [&] { return !ServerAPI::timeSynchronizing(); });
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bed.engine.Log().Count(kRetryLine), 4);
    EXPECT_TRUE(bed.engine.Log().Contains(LogLevel::Warning,
                                          "Get server time failed 5 times, giving up until asked again"));
    // The mark is held through a last pause, so callers who keep asking cannot send at once.
    ASSERT_FALSE(sent.empty());
    // The pauses between the five attempts are 1, 2, 4 and 8 seconds, and doubling once more makes
    // the last one 16.
    EXPECT_GE(bed.engine->GetTime().RealtimeSinceStartup() - sent.back(), 16.0);

    ServerAPI::GetServerTime([&](const std::string&) { ++later; });
    ASSERT_TRUE(bed.StepUntil([&] { return later == 1; }));
    // Five failed attempts and the new request. The forced errors are used up by then, so the
    // sixth is answered.
    EXPECT_EQ(bed.server.CallCount("GetServerTime"), 6);
    EXPECT_EQ(calls, 0);
}

// Destroying the suspended task runs the destructor of its MarkHold, which is what clears the mark
// here.
TEST_F(StartupOperationsTest, AClockBurstThatDiesWithItsSceneLetsGoOfItsMark) {
    platform::Scenes().RegisterScene("Room", [](platform::Scene&) {});
    platform::Scenes().RegisterScene("Title", [](platform::Scene&) {});
    platform::Scenes().LoadScene("Room");
    bed.engine->Step();
    OpenSession();
    bed.server.Force("GetServerTime", GameServer::ForcedReply::Error("busy"));
    int calls = 0;
    ServerAPI::GetServerTime([&](const std::string&) { ++calls; });
    // The retry line is logged just before the pause, so the task is known to be waiting when the
    // scene is changed.
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine.Log().Contains(kRetryLine); }));
    EXPECT_TRUE(ServerAPI::timeSynchronizing());

    // Dropped in its pause: no retry, no callback, and the next scene may ask at once.
    platform::Scenes().LoadScene("Title");
    bed.engine->Step();
    EXPECT_FALSE(ServerAPI::timeSynchronizing());
    // Steps on well past the one-second pause, so that a task which had survived the scene change
    // would send its retry and raise the count.
    for (int i = 0; i < 150; ++i)
        bed.engine->Step();
    EXPECT_EQ(bed.server.CallCount("GetServerTime"), 1);
    EXPECT_EQ(calls, 0);

    // Shares the counter with the dropped burst, so reaching exactly 1 means the new callback ran
    // and the old one did not.
    ServerAPI::GetServerTime([&](const std::string&) { ++calls; });
    ASSERT_TRUE(bed.StepUntil([&] { return calls == 1; }));
}

}  // namespace
