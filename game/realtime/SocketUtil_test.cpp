/*
 * Exercises the room client against a real socket.io peer run as a Node child process, and without
 * any socket at all. RoomPeer starts the process and learns its port; the fixture supplies an
 * engine with a socket component and steps frames until a condition holds or real time runs out.
 * The cases follow a connection from token to requests, events and closing, then cover refusal,
 * silence, error events, registration bookkeeping and reading a room record.
 */
#include "game/realtime/SocketUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/socketio/SocketIoClient.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using Response = SocketUtil::SocketResponse;

const fs::path kSource = CLIENT_SOURCE_DIR;

// The project's socket.io room peer under Node, on an ephemeral loopback port.
class RoomPeer {
public:
    // Port 0 lets the system choose a free port, which the peer reports on its first line:
    // "listening 41234" has a ten-character prefix, so port becomes 41234. If no such line comes
    // within 20 seconds, port stays 0 and the tests' assertions on it fail.
    explicit RoomPeer(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {"node",   (kSource / "tools/socket_room_peer/peer.js").string(),
                                         "--port", "0",
                                         "--key",  BuildSettings::Current().socketRoomKey,
                                         "--room", "room-7"};
        // Extra switches go last and select the peer's misbehaviour, such as a silent token.
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<platform::testing::ChildProcess>(
            argv, std::vector<std::string>{"SOCKET_PEER_MODULES=" +
                                           (kSource / "build/socket-peer/node_modules").string()});
        auto line = process_->ReadLine(std::chrono::seconds(20));
        if (line && line->rfind("listening ", 0) == 0) port = std::stoi(line->substr(10));
    }
    // Fills just the three fields the client reads. A uid other than the peer's "room-7" provokes
    // a refusal.
    SocketUtil::RoomObject Room(std::string uid = "room-7") const {
        SocketUtil::RoomObject room;
        room.roomUID = std::move(uid);
        room.address = "127.0.0.1";
        room.port = port;
        return room;
    }
    int port = 0;

private:
    std::unique_ptr<platform::testing::ChildProcess> process_;
};

struct SocketUtilTest : ::testing::Test {
    platform::testing::TestEngine engine;
    platform::SceneObject* host = nullptr;

    void SetUp() override {
        // Adds the component that the client looks up through SocketIoClient::Instance, then runs
        // one frame before the test body starts.
        host = engine->Scenes().CreateObject("SocketIO");
        host->AddComponent<platform::SocketIoClient>();
        engine->Step();
    }
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // Waits in real time, because the peer is a separate process that does not follow the
        // engine's frames.
        return engine.StepUntilReal(condition, timeout);
    }
    // Both a timeout and a task without a value give nullopt, so callers assert the optional
    // before they read it.
    template <typename T>
    std::optional<T> Run(platform::TaskOf<T> task) {
        engine->Tasks().Start(task);
        if (!StepUntil([&] { return task.IsDone(); })) return std::nullopt;
        return task.Value() ? std::optional<T>(*task.Value()) : std::nullopt;
    }
};

TEST_F(SocketUtilTest, TheAddressWritesThePortInPlainDecimal) {
    SocketUtil::RoomObject room;
    room.address = "10.0.0.5";
    room.port = 80;
    EXPECT_EQ(SocketUtil::ConnectionAddress(room), "ws://10.0.0.5:80/socket.io/?EIO=4&transport=websocket");
}

TEST_F(SocketUtilTest, ConnectsOnlyOnceTheRoomTokenIsAcceptedThenCallsAndReceivesEvents) {
    RoomPeer peer;
    ASSERT_GT(peer.port, 0) << "the socket.io peer did not start: run scripts/install-deps";
    auto connecting = SocketUtil::Connecting(peer.Room());
    engine->Tasks().Start(connecting);
    // The socket connects before the token is acknowledged.
    ASSERT_TRUE(StepUntil([] { return platform::SocketIoClient::Instance()->IsConnected(); }));
    // This holds because no frame is stepped between the socket opening and this check, so the
    // token's answer has not been handled yet.
    EXPECT_FALSE(SocketUtil::IsConnected());
    ASSERT_TRUE(StepUntil([&] { return connecting.IsDone(); }));
    EXPECT_TRUE(SocketUtil::IsConnected());
    EXPECT_EQ(connecting.Value()->error, 0);
    // The peer returns the parameters as the result. The quotes inside are escaped because the
    // result is JSON text held in a JSON string.
    EXPECT_TRUE(engine.Log().Contains(
        "send room token res:{\"result\":\"{\\\"roomUID\\\":\\\"room-7\\\"}\",\"error\":0}"));
    EXPECT_TRUE(engine.Log().Contains("Connecting result:{\"result\":\"\",\"error\":0}"));

    auto echo = Run(SocketUtil::Call("Echo", {{"name", "旅人"}, {"n", "3"}}));
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->error, 0);
    // The parameters travel in a sorted map, so "n" comes before "name" although the call lists
    // them the other way round.
    EXPECT_EQ(echo->result, R"({"n":"3","name":"旅人"})");

    struct FailCase {
        const char* code;
        int error;
    };
    // Covers the code reader: "0" is success, "42" is taken whole, and "4x" is rejected as -1
    // because characters remain after the number.
    for (auto [code, error] : {FailCase{"0", 0}, FailCase{"42", 42}, FailCase{"4x", -1}}) {
        SCOPED_TRACE(code);
        auto failed = Run(SocketUtil::Call("Fail", {{"code", code}}));
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->error, error);
        EXPECT_EQ(failed->result, "null");
    }

    std::vector<Response> notices, bare;
    auto onNotice = SocketUtil::MakeCallback([&](const Response& r) { notices.push_back(r); });
    auto onBare = SocketUtil::MakeCallback([&](const Response& r) { bare.push_back(r); });
    SocketUtil::AddAction("Notice", onNotice);
    SocketUtil::AddAction("Bare", onBare);
    auto notified = Run(SocketUtil::Call("Notify", {{"event", "Notice"}}));
    ASSERT_TRUE(notified);
    // The quotes belong to the expected value, since a string result is passed on as JSON text.
    EXPECT_EQ(notified->result, "\"sent\"");
    // One Notify request leads to both events, and they may arrive after its acknowledgement,
    // hence the further wait.
    ASSERT_TRUE(StepUntil([&] { return notices.size() == 1 && bare.size() == 1; }));
    EXPECT_EQ(notices[0].result, R"({"hello":"world"})");
    EXPECT_EQ(notices[0].error, 0);
    // An event without data still reaches its callback, with an empty result.
    EXPECT_EQ(bare[0].result, "");

    // The room service closing the socket ends the connection.
    Run(SocketUtil::Call("Kick", {}));
    // The answer to Kick is ignored above; what counts is the "disconnect" event clearing the
    // flag.
    ASSERT_TRUE(StepUntil([] { return !SocketUtil::IsConnected(); }));
}

TEST_F(SocketUtilTest, ARefusedOrUnansweredTokenLeavesTheClientWaitingAndNotConnected) {
    {
        RoomPeer peer;
        ASSERT_GT(peer.port, 0);
        // The peer serves "room-7", so this uid is answered with error 403.
        auto connecting = SocketUtil::Connecting(peer.Room("someone-else"));
        auto handle = engine->Tasks().Start(connecting);
        ASSERT_TRUE(StepUntil([&] { return engine.Log().AnyContains("send room token res:"); }));
        EXPECT_TRUE(engine.Log().Contains("send room token res:{\"result\":\"null\",\"error\":403}"));
        // Further frames show that the refusal itself does not end the wait: Connecting finishes
        // on an accepted token or an "error" event.
        engine->StepFrames(10);
        EXPECT_FALSE(SocketUtil::IsConnected());
        EXPECT_FALSE(connecting.IsDone());
        // The task would go on polling, so it is stopped by hand.
        engine->Tasks().Stop(handle);
        // Does nothing here, as the token was never accepted and the client counts as not
        // connected. The component is therefore closed directly before the second peer is used.
        SocketUtil::Close();
        platform::SocketIoClient::Instance()->Close();
    }
    RoomPeer silent({"--silent-token"});
    ASSERT_GT(silent.port, 0);
    auto connecting = SocketUtil::Connecting(silent.Room());
    auto handle = engine->Tasks().Start(connecting);
    ASSERT_TRUE(StepUntil([] { return platform::SocketIoClient::Instance()->IsConnected(); }));
    // The five-second token limit has only begun, so the message must not be there yet.
    EXPECT_FALSE(engine.Log().Contains("connect fail"));
    // The default timeout of ten seconds leaves room for the five-second limit to pass.
    ASSERT_TRUE(StepUntil([&] { return engine.Log().Contains("connect fail"); }));
    EXPECT_FALSE(SocketUtil::IsConnected());
    EXPECT_FALSE(connecting.IsDone());
    engine->Tasks().Stop(handle);
}

TEST_F(SocketUtilTest, AnErrorEventEndsConnectingWithRequestTimeout) {
    RoomPeer refusing({"--refuse-connect"});
    ASSERT_GT(refusing.port, 0);
    // The refusal arrives as an "error" event whose response carries code 0, which Connecting
    // turns into 408 and its fixed text.
    auto result = Run(SocketUtil::Connecting(refusing.Room()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, 408);
    EXPECT_EQ(result->result, "Request Timeout");
    EXPECT_TRUE(engine.Log().Contains("SocketUTIL:Error"));
    EXPECT_TRUE(engine.Log().Contains("Connecting result:{\"result\":\"Request Timeout\",\"error\":408}"));
    EXPECT_FALSE(SocketUtil::IsConnected());
}

TEST_F(SocketUtilTest, RegistrationsDoNotStackAndRemovalTakesTheFirstOfACallback) {
    // Connecting twice leaves one registration of each of the class's own callbacks.
    for (int i = 0; i < 2; ++i) {
        // No peer is needed: registration happens before the first wait, so starting and at once
        // stopping the task is enough.
        auto task = SocketUtil::Connecting(SocketUtil::RoomObject{});
        auto handle = engine->Tasks().Start(task);
        engine->Tasks().Stop(handle);
    }
    std::map<std::string, int> counts;
    for (const auto& a : SocketUtil::Registrations())
        ++counts[a.action];
    // Without the removal at the start of Connecting, each count would be 2.
    EXPECT_EQ(counts, (std::map<std::string, int>{{"connect", 1}, {"disconnect", 1}, {"error", 1}}));

    // One handle under two names shows that matching goes by handle alone.
    auto shared = SocketUtil::MakeCallback([](const Response&) {});
    SocketUtil::AddAction("A", shared);
    SocketUtil::AddAction("B", shared);
    SocketUtil::RemoveAction("B", shared);  // the name is not compared: A's goes
    std::vector<std::string> left;
    for (const auto& a : SocketUtil::Registrations())
        if (a.res == shared) left.push_back(a.action);
    // A was registered first, so asking to remove "B" takes A and leaves B.
    EXPECT_EQ(left, std::vector<std::string>{"B"});
}

// Uses a bare engine without the fixture's component, so the instance lookup finds no socket and
// each call must return quietly.
TEST(SocketUtilWithoutSocket, AnswersNotConnectedAndDoesNothing) {
    platform::testing::TestEngine engine;
    EXPECT_FALSE(SocketUtil::IsConnected());
    SocketUtil::Close();
    auto cb = SocketUtil::MakeCallback([](const Response&) {});
    SocketUtil::RemoveAction("x", cb);
    EXPECT_TRUE(SocketUtil::Registrations().empty());
}

TEST(SocketUtilRoom, TheRoomRecordReadsItsFieldsInOrder) {
    // Leaves out several fields, such as "wait" and "code", to show that a partial record is still
    // accepted.
    auto room = platform::FromJsonText<SocketUtil::RoomObject>(
        R"({"roomUID":"r1","member":{"u1":{"roomPass":"p","roomKey":"k"}},"address":"127.0.0.1","port":3000,)"
        R"("sequence":["a"],"start":true,"createdAt":"2026-12-26 10:00:00","usedUnits":{"x":2}})");
    ASSERT_TRUE(room) << room.error();
    EXPECT_EQ(room->member.at("u1").roomKey, "k");
    EXPECT_EQ(room->createdAt.Hour(), 10);
    EXPECT_EQ(room->usedUnits.at("x"), 2);
    // A date that cannot be parsed fails the whole record instead of leaving a default date.
    EXPECT_FALSE(platform::FromJsonText<SocketUtil::RoomObject>(R"({"createdAt":"soon"})"));
}

}  // namespace
