#pragma once
// A realtime service and several client engines in one test, on the in-process network: each round
// services the server, then steps every engine with it made current, so whatever crosses the service
// is deterministic.
//
//   MultiplayerRig rig(3);
//   rig.Client(0).ConnectToService("0.1");
//   ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InLobby(); }));
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/MultiplayerServer.h"
#include "platform/multiplayer/SimulatedNetwork.h"
#include "platform/testing/ServiceCredentials.h"
#include "platform/testing/TestEngine.h"

namespace platform::testing {

class MultiplayerRig {
public:
    static constexpr const char* kAddress = "local:relay";
    static constexpr const char* kAppId = "test-app";
    // The in-process service checks credentials with this; Token() issues them.
    static constexpr const char* kSecret = kTestServiceSecret;
    // A credential for the user id, valid for an hour.
    static std::string Token(const std::string& userId);
    static net::MultiplayerServer::Options ServerOptions();

    // `clients` engines, each with its client pointed at the in-process service; with conditions, over
    // the simulating network instead, timed by the rounds (one engine frame each).
    explicit MultiplayerRig(int clients, const net::LinkConditions* conditions = nullptr);
    // Clients of a service running elsewhere (ENet at host:port); each round then also waits a
    // millisecond of real time for the service's answers.
    MultiplayerRig(int clients, const std::string& enetAddress);
    ~MultiplayerRig();

    net::LocalNetwork& Network() { return network_; }
    net::SimulatedNetwork* Simulated() { return simulated_.get(); }
    double Now() const { return now_; }
    // Null for a service running elsewhere.
    net::MultiplayerServer* Server() { return server_.get(); }
    Engine& EngineAt(int i) { return engines_[i]->Get(); }
    TestEngine& Test(int i) { return *engines_[i]; }
    net::MultiplayerClient& Client(int i) { return net::MultiplayerClient::Of(EngineAt(i)); }
    int Count() const { return static_cast<int>(engines_.size()); }

    // One round: the server, then each engine one frame.
    void Step();
    // From now on each engine's frame is followed by a wait (up to `limit` of real time) until its HTTP
    // requests are answered, so a reply from a server on threads of its own lands in the frame after its
    // request, however loaded the machine.
    void AwaitHttpReplies(std::chrono::milliseconds limit) { httpLimit_ = limit; }
    void StepFrames(int rounds);
    // With a service running elsewhere the answers take real time, however few rounds pass meanwhile:
    // the rounds then go on past maxRounds until kRealTimeout of real time has passed too.
    bool StepUntil(const std::function<bool()>& condition, int maxRounds = 2000);
    static constexpr std::chrono::seconds kRealTimeout{20};
    // The in-process service goes away (its clients lose their connections) and a fresh one listens.
    void RestartServer();
    // Runs `fn` with engine i current.
    void With(int i, const std::function<void()>& fn);

    // Connects every client (player names "P1", "P2" …, user ids "u1", "u2" …) and joins `lobby`.
    bool ConnectAll(const net::LobbyRef& lobby = {"Lobby", net::LobbyType::Default});
    // Connects every client, has client 0 create room `name` and sends the others to join it; with
    // `awaitAll`, until every client is in it with all the members. False when a step did not come.
    bool GatherInRoom(const std::string& name, bool awaitAll = false);

private:
    void AddClients(int clients, const net::ClientTransportFactory& factory, const std::string& address);
    void SettleHttp(Engine& engine) const;

    net::LocalNetwork network_;
    std::unique_ptr<net::SimulatedNetwork> simulated_;
    double now_ = 0;
    std::unique_ptr<net::ServerTransport> listener_;
    std::unique_ptr<net::MultiplayerServer> server_;
    std::vector<std::unique_ptr<TestEngine>> engines_;
    std::chrono::milliseconds httpLimit_{0};
};

}  // namespace platform::testing
