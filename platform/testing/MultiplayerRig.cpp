/*
 * Drives several test engines, and in the in-process case the server they talk to, in lockstep
 * rounds. The constructors choose the transport: the plain local network, a simulated one timed by
 * now_, or ENet to an outside address, where server_ and listener_ stay null and the stepping code
 * branches on that. StepUntil repeats Step until a condition holds. The connect and gather helpers
 * send client requests and then use StepUntil to wait for the resulting state.
 */
#include "platform/testing/MultiplayerRig.h"

#include <thread>

#include "platform/core/ServiceToken.h"
#include "platform/multiplayer/EnetTransport.h"

namespace platform::testing {

std::string MultiplayerRig::Token(const std::string& userId) {
    return TestServiceToken(userId);
}

net::MultiplayerServer::Options MultiplayerRig::ServerOptions() {
    net::MultiplayerServer::Options options;
    options.tokenSecret = kSecret;
    return options;
}

MultiplayerRig::MultiplayerRig(int clients, const net::LinkConditions* conditions) {
    net::ClientTransportFactory factory = network_.Factory();
    if (conditions) {
        // The clock callback reads now_ through this at each call, so simulated link time moves
        // only when Step runs, whatever the wall clock does.
        simulated_ = std::make_unique<net::SimulatedNetwork>(*conditions, [this] { return now_; });
        listener_ = simulated_->Listen(kAddress);
        factory = simulated_->Factory();
    } else {
        listener_ = network_.Listen(kAddress);
    }
    server_ = std::make_unique<net::MultiplayerServer>(*listener_, ServerOptions());
    AddClients(clients, factory, kAddress);
}

MultiplayerRig::MultiplayerRig(int clients, const std::string& enetAddress) {
    AddClients(clients, net::EnetClientFactory(), enetAddress);
}

void MultiplayerRig::AddClients(int clients, const net::ClientTransportFactory& factory,
                                const std::string& address) {
    for (int i = 0; i < clients; ++i) {
        EngineOptions options;
        options.logToStderr = false;
        // Seeds run 100, 101, 102 and so on, so the engines differ from one another but repeat
        // from run to run.
        options.randomSeed = 100 + i;
        engines_.push_back(std::make_unique<TestEngine>(options));
        auto& client = net::MultiplayerClient::Of(engines_.back()->Get());
        client.SetTransportFactory(factory);
        client.Settings().appId = kAppId;
        client.Settings().server = address;
    }
}

MultiplayerRig::~MultiplayerRig() {
    // Engines go first (each is current while it is destroyed), in reverse order.
    while (!engines_.empty())
        engines_.pop_back();
}

void MultiplayerRig::Step() {
    // Advanced before the server and engines run, so whatever reads now_ during this round sees
    // one value.
    now_ += EngineOptions{}.fixedStep;
    if (server_)
        server_->Service();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& e : engines_) {
        Engine::Scope scope(e->Get());
        e->Get().Step();
        // Still inside the scope, so the polling also happens with this engine current.
        if (httpLimit_.count() > 0) SettleHttp(e->Get());
    }
}

// Running out of time is not reported: the round simply goes on with requests still outstanding.
void MultiplayerRig::SettleHttp(Engine& engine) const {
    HttpClient& http = engine.Http();
    const auto deadline = std::chrono::steady_clock::now() + httpLimit_;
    while (http.Outstanding() > 0 && std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        // Counted again after Poll, so the last reply does not cost another sleep.
        if (http.Outstanding() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void MultiplayerRig::StepFrames(int rounds) {
    for (int i = 0; i < rounds; ++i)
        Step();
}

bool MultiplayerRig::StepUntil(const std::function<bool()>& condition, int maxRounds) {
    const auto deadline = std::chrono::steady_clock::now() + kRealTimeout;
    // Against an outside service, 2000 rounds of about a millisecond could be over in a few
    // seconds, so there the clock keeps the loop going; in-process, maxRounds alone bounds it.
    for (int i = 0; i < maxRounds || (!server_ && std::chrono::steady_clock::now() < deadline); ++i) {
        if (condition()) return true;
        Step();
    }
    // The last Step may have made the condition true, so it gets one more test.
    return condition();
}

// A pointer taken from Server() before this call dangles afterwards.
void MultiplayerRig::RestartServer() {
    // The server was built on *listener_, so it is destroyed first. The old listener then goes
    // before the same address is listened on again.
    server_.reset();
    listener_.reset();
    listener_ = simulated_ ? simulated_->Listen(kAddress) : network_.Listen(kAddress);
    server_ = std::make_unique<net::MultiplayerServer>(*listener_, ServerOptions());
}

void MultiplayerRig::With(int i, const std::function<void()>& fn) {
    Engine::Scope scope(EngineAt(i));
    fn();
}

bool MultiplayerRig::ConnectAll(const net::LobbyRef& lobby) {
    for (int i = 0; i < Count(); ++i) {
        auto& c = Client(i);
        c.SetNickName("P" + std::to_string(i + 1));
        const std::string user = "u" + std::to_string(i + 1);
        c.SetAuthValues(user, Token(user));
        if (!c.ConnectToService("0.1")) return false;
    }
    // Every client has to be connected before the first JoinLobby is sent.
    if (!StepUntil([&] {
            for (int i = 0; i < Count(); ++i)
                if (Client(i).State() != net::ClientState::ConnectedToMaster) return false;
            return true;
        }))
        return false;
    for (int i = 0; i < Count(); ++i)
        Client(i).JoinLobby(lobby);
    return StepUntil([&] {
        for (int i = 0; i < Count(); ++i)
            if (!Client(i).InLobby()) return false;
        return true;
    });
}

bool MultiplayerRig::GatherInRoom(const std::string& name, bool awaitAll) {
    if (!ConnectAll()) return false;
    Client(0).CreateRoom(name, {});
    // The others join by name, so the room must exist before they ask.
    if (!StepUntil([&] { return Client(0).InRoom(); })) return false;
    for (int i = 1; i < Count(); ++i)
        Client(i).JoinRoom(name);
    // Without awaitAll the joins have only been sent, and the caller must keep stepping until they
    // complete.
    return !awaitAll || StepUntil([&] {
        for (int i = 0; i < Count(); ++i)
            if (!Client(i).InRoom() || Client(i).CurrentRoom()->PlayerCount() != Count()) return false;
        return true;
    });
}

}  // namespace platform::testing
