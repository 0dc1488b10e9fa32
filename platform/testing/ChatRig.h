#pragma once
// A chat service and several chat clients in one test: each round services the server, then every
// client, so what crosses the service is deterministic on the in-process network. Each client's
// reports are recorded. The same rig drives a service elsewhere over ENet, or the in-process service
// over the simulating network, and lets engines of a test (whose chat objects make their own
// clients) reach the service through Point().
//
//   ChatRig rig(3);
//   ASSERT_TRUE(rig.ConnectAll());                     // user ids "u1", "u2", "u3"
//   rig.Client(0).Subscribe({"lobby"});
//   ASSERT_TRUE(rig.StepUntil([&] { return rig.Reports(0).subscribed.size() == 1; }));
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatServer.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/SimulatedNetwork.h"
#include "platform/testing/ServiceCredentials.h"

namespace platform {
class Engine;
}

namespace platform::testing {

struct ChatReports : chat::ChatListener {
    struct Line {
        std::string channel, sender, line;
        bool operator==(const Line&) const = default;
    };
    struct Presence {
        std::string user;
        int status = 0;
        bool hasMessage = false;
        std::string message;
    };
    int connected = 0;
    int disconnected = 0;
    std::vector<std::pair<chat::ChatDebugLevel, std::string>> debug;
    std::vector<chat::ChatState> states;
    std::vector<Line> publicLines;
    std::vector<Line> privateLines;
    // Each report's names with their results.
    std::vector<std::vector<std::pair<std::string, bool>>> subscribed;
    std::vector<std::vector<std::string>> unsubscribed;
    std::vector<Presence> presence;

    std::vector<Line> LinesOn(const std::string& channel) const;
    // The last status reported for a user; -1 when none.
    int StatusOf(const std::string& user) const;
    bool HasDebug(chat::ChatDebugLevel level, const std::string& part) const;

    void OnDebugText(chat::ChatDebugLevel level, const std::string& text) override;
    void OnConnected() override { ++connected; }
    void OnDisconnected() override { ++disconnected; }
    void OnStateChanged(chat::ChatState state) override { states.push_back(state); }
    void OnPublicLines(const std::string& channel, const std::vector<std::string>& senders,
                       const std::vector<std::string>& lines) override;
    void OnPrivateLine(const std::string& sender, const std::string& line,
                       const std::string& channel) override;
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
    void OnUnsubscribed(const std::vector<std::string>& channels) override {
        unsubscribed.push_back(channels);
    }
    void OnPresence(const std::string& user, int status, bool hasMessage,
                    const std::string& message) override;
};

class ChatRig {
public:
    static constexpr const char* kAddress = "local:chat";
    static constexpr const char* kAppId = "test-chat";
    static constexpr const char* kVersion = "1.0";
    // The in-process service checks credentials with this; Token() issues them.
    static constexpr const char* kSecret = kTestServiceSecret;

    // `clients` clients of an in-process service; with conditions, over the simulating network, timed
    // by the rounds (1/60 s each). The service's clock is the rounds' (unless the options give one).
    explicit ChatRig(int clients, const net::LinkConditions* conditions = nullptr);
    ChatRig(int clients, chat::ChatServer::Options options, const net::LinkConditions* conditions = nullptr);
    // Clients of a service running elsewhere (ENet at host:port); each round waits a millisecond.
    ChatRig(int clients, const std::string& enetAddress);
    ~ChatRig();

    chat::ChatClient& Client(int i) { return *clients_[i]->client; }
    ChatReports& Reports(int i) { return clients_[i]->reports; }
    int Count() const { return static_cast<int>(clients_.size()); }
    // Null for a service running elsewhere.
    chat::ChatServer* Server() { return server_.get(); }
    net::SimulatedNetwork* Simulated() { return simulated_.get(); }
    double Now() const { return now_; }
    // The in-process network, for raw peers of a test.
    net::LocalNetwork& Network() { return network_; }
    // A credential for the user id, valid for an hour.
    static std::string Token(const std::string& userId);

    // Services the server alone (a test stepping engines of its own calls it each round).
    void ServiceServer();
    // One round: the server, then each client.
    void Step();
    bool StepUntil(const std::function<bool()>& condition, int maxRounds = 3000);
    // The in-process service goes away (its clients lose their connections) and a fresh one listens.
    void RestartServer();
    // The in-process service goes away and nothing listens until StartServer.
    void StopServer();
    void StartServer();
    // Points the engine's chat connection (read by the clients its chat objects make) at this service.
    void Point(Engine& engine);

    // Connects client i (as "u" + (i + 1) unless told) and waits for it; ConnectAll: every client.
    bool Connect(int i, const std::string& userId = "");
    bool ConnectAll();

private:
    struct Member {
        ChatReports reports;
        std::unique_ptr<chat::ChatClient> client;
    };
    void AddClients(int clients);
    void MakeServer();

    net::LocalNetwork network_;
    std::unique_ptr<net::SimulatedNetwork> simulated_;
    double now_ = 0;
    net::ClientTransportFactory factory_;
    std::string address_;
    std::unique_ptr<net::ServerTransport> listener_;
    chat::ChatServer::Options options_;
    std::unique_ptr<chat::ChatServer> server_;
    std::vector<std::unique_ptr<Member>> clients_;
};

}  // namespace platform::testing
