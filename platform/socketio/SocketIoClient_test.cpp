/*
 * Runs the client against a real socket.io peer in a child Node process, stepping a test engine
 * until the expected events arrive. The fixture records the client's own three events in order,
 * and the tests compare that list to check that a session reports its start, end or failure
 * exactly once. Peer supplies the port and url, so each test starts its peer before calling
 * Connect.
 */
#include "platform/socketio/SocketIoClient.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = CLIENT_SOURCE_DIR;

// The project's socket.io peer under Node (see tools/socket_room_peer).
class Peer {
public:
    // Asks for port 0 and learns the real one from the peer's first line: "listening " is 10
    // characters, so "listening 4821" yields 4821. Without such a line port stays 0, which the
    // tests check before connecting.
    explicit Peer(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {
            "node", (kSource / "tools/socket_room_peer/peer.js").string(), "--port", "0", "--key", "QUJD"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<testing::ChildProcess>(
            argv, std::vector<std::string>{"SOCKET_PEER_MODULES=" +
                                           (kSource / "build/socket-peer/node_modules").string()});
        auto line = process_->ReadLine(std::chrono::seconds(20));
        if (line && line->rfind("listening ", 0) == 0) port = std::stoi(line->substr(10));
    }
    std::string Url() const {
        return "ws://127.0.0.1:" + std::to_string(port) + "/socket.io/?EIO=4&transport=websocket";
    }
    int port = 0;

private:
    std::unique_ptr<testing::ChildProcess> process_;
};

struct SocketFixture : ::testing::Test {
    testing::TestEngine engine;
    SocketIoClient* io = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        auto* object = engine->Scenes().CreateObject("Socket");
        io = object->AddComponent<SocketIoClient>();
        // One step before the test body, so that the component is awake and Instance can find it.
        engine->Step();
        for (const char* name : {"connect", "disconnect", "error"})
            io->On(name, [this](const SocketIoMessage& e) { events.push_back(e.name); });
    }
    bool StepUntil(const std::function<bool()>& condition) { return engine.StepUntilReal(condition); }
};

TEST_F(SocketFixture, ConnectsExchangesAcknowledgedEventsAndSeesThePeerClose) {
    Peer peer;
    ASSERT_GT(peer.port, 0) << "the socket.io peer did not start: run scripts/install-deps";
    EXPECT_EQ(SocketIoClient::Instance(), io);
    io->url = peer.Url();
    io->Connect();
    ASSERT_TRUE(StepUntil([&] { return io->IsConnected(); }));
    EXPECT_EQ(events, std::vector<std::string>{"connect"});

    std::optional<nlohmann::json> ack;
    io->Emit("Notify", {{"res", ""}}, [&](const nlohmann::json& args) { ack = args; });
    std::vector<SocketIoMessage> pushed;
    // Registering after Emit loses nothing, because incoming frames are dispatched only when
    // StepUntil runs Update.
    io->On("Notice", [&](const SocketIoMessage& e) { pushed.push_back(e); });
    io->On("Bare", [&](const SocketIoMessage& e) { pushed.push_back(e); });
    ASSERT_TRUE(StepUntil([&] { return ack && pushed.size() == 2; }));
    ASSERT_TRUE(ack->is_array());
    EXPECT_TRUE((*ack)[0].contains("res"));
    EXPECT_TRUE(pushed[0].hasData);
    EXPECT_TRUE(pushed[0].data.contains("res"));
    EXPECT_EQ(pushed[1].name, "Bare");
    EXPECT_FALSE(pushed[1].hasData);

    // The peer ends the session in response. As the client was connected, this gives "disconnect"
    // and no "error".
    io->Emit("Kick", {{"res", ""}}, [](const nlohmann::json&) {});
    ASSERT_TRUE(StepUntil([&] { return !io->IsConnected(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "disconnect"}));
}

TEST_F(SocketFixture, RefusalsAndMissingPeersRaiseError) {
    {
        // The refusal arrives before the namespace accepts the client, so "error" comes alone,
        // without "connect" or "disconnect". The inner scope destroys the peer, leaving its url
        // pointing at a port with no listener for the next attempt.
        Peer refusing({"--refuse-connect"});
        ASSERT_GT(refusing.port, 0);
        io->url = refusing.Url();
        io->Connect();
        ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
        EXPECT_EQ(events, std::vector<std::string>{"error"});
        EXPECT_FALSE(io->IsConnected());
    }
    events.clear();
    // Nobody listens on the port any more.
    io->Connect();
    ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"error"});

    events.clear();
    // No engine step follows: an address the socket cannot open raises "error" inside Connect
    // itself.
    io->url = "http://127.0.0.1:1/";
    io->Connect();
    EXPECT_EQ(events, std::vector<std::string>{"error"});
}

TEST_F(SocketFixture, HandlersAreRemovedByTheirId) {
    int calls = 0;
    // Shares the event name with the fixture's recorder, so the test also shows that Off removes
    // just the one registration: calls stays 0 while "connect" is still recorded.
    const int id = io->On("connect", [&](const SocketIoMessage&) { ++calls; });
    io->Off("connect", id);
    Peer peer;
    ASSERT_GT(peer.port, 0);
    io->url = peer.Url();
    io->Connect();
    ASSERT_TRUE(StepUntil([&] { return io->IsConnected(); }));
    EXPECT_EQ(calls, 0);
    // Close raises "disconnect" before it returns, so the list is complete without another step.
    io->Close();
    EXPECT_FALSE(io->IsConnected());
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "disconnect"}));
}

}  // namespace
}  // namespace platform
