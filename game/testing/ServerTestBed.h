#pragma once
// A stand-in game server with every function (new players start with an inventory drawn from the fixture
// tables, and the rules of the others read them too) on a loopback port, and a fresh engine
// whose client configuration points at it, for tests that go through the real transport.
//
//   ServerTestBed bed;
//   ServerAPI::GetTransferID([&](auto response) { got = response; });
//   ASSERT_TRUE(bed.StepUntil([&] { return got != nullptr; }));
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/GameServer.h"
#include "tools/game_server/PlayerDataFunctions.h"

class ServerTestBed {
public:
    explicit ServerTestBed(platform::EngineOptions options = {}) : engine(std::move(options)) {
        auto registered = RegisterGameFunctions(server, FixtureTables());
        EXPECT_TRUE(registered) << registered.error();
        engine->PersistentData().WriteText("Global.txt",
                                           R"({"game_server_address":"127.0.0.1","game_server_port":")" +
                                               std::to_string(server.Port()) + R"("})");
    }

    // Steps frames of virtual time while the server answers on its own threads.
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return engine.StepUntilReal(condition, timeout);
    }

    // Runs one operation that delivers an outcome, to its delivery (none when it did not come).
    std::shared_ptr<ServerResponseObject> Run(const std::function<void(ServerAPI::callback_sro)>& start) {
        std::shared_ptr<ServerResponseObject> got;
        start([&](std::shared_ptr<ServerResponseObject> r) { got = r; });
        EXPECT_TRUE(StepUntil([&] { return got != nullptr; }));
        return got;
    }
    template <typename Record>
    ServerAPI::Judged<Record> RunAndJudge(const std::function<void(ServerAPI::callback_sro)>& start) {
        std::shared_ptr<ServerResponseObject> got = Run(start);
        return got ? ServerAPI::Judge<Record>(*got) : ServerAPI::Judged<Record>{};
    }

    template <typename F>
    auto World(F&& f) {
        return server.WithWorld([&](GameWorld& world) { return f(world.Part<AccountWorld>()); });
    }
    // f(part) on a part of the server's world, under its lock.
    template <typename Part, typename F>
    auto In(F&& f) {
        return server.WithWorld([&](GameWorld& world) { return f(world.Part<Part>()); });
    }
    template <typename F>
    auto Players(F&& f) {
        return server.WithWorld([&](GameWorld& world) { return f(world.Part<PlayerWorld>(), world); });
    }

    static std::filesystem::path FixtureTables() {
        return std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata";
    }

    GameServer server;
    platform::testing::TestEngine engine;
};

// Holds a server function's replies back until the test opens it, so that a request is surely still in
// flight. Handlers run one at a time, so the server answers nothing else meanwhile: open it before the
// test ends.
class ServerGate {
public:
    // `function` (one of the account functions) waits at the gate, then answers as usual.
    static std::shared_ptr<ServerGate> Install(GameServer& server, const std::string& function) {
        auto gate = std::make_shared<ServerGate>();
        GameServer::Handler answer = AccountFunctionHandler(function);
        server.Register(function, [gate, answer](const GameServer::Call& call) {
            gate->Wait();
            return answer(call);
        });
        return gate;
    }

    // Calls that have reached the gate.
    int Entered() const { return entered_; }
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    void Wait() {
        ++entered_;
        std::unique_lock lock(mutex_);
        // Never hold the server for ever, whatever the test does.
        opened_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }

    std::atomic<int> entered_{0};
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
