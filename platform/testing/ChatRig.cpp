/*
 * Drives a chat service and its clients in rounds for tests, and records what each client is told.
 * An in-process rig owns the listener and server, and Step moves its clock, services the server
 * and then the clients; with an ENet address it owns only clients. Waiting is done by stepping
 * until a condition holds, so nothing advances between calls.
 */
#include "platform/testing/ChatRig.h"

#include <thread>

#include "platform/core/ServiceToken.h"
#include "platform/engine/Engine.h"
#include "platform/multiplayer/EnetTransport.h"

namespace platform::testing {

// Public lines come before private ones, whatever order they arrived in.
std::vector<ChatReports::Line> ChatReports::LinesOn(const std::string& channel) const {
    std::vector<Line> out;
    for (const auto& line : publicLines)
        if (line.channel == channel) out.push_back(line);
    for (const auto& line : privateLines)
        if (line.channel == channel) out.push_back(line);
    return out;
}

int ChatReports::StatusOf(const std::string& user) const {
    // Searches from the newest report back, so the latest status wins.
    for (auto it = presence.rbegin(); it != presence.rend(); ++it)
        if (it->user == user) return it->status;
    return -1;
}

bool ChatReports::HasDebug(chat::ChatDebugLevel level, const std::string& part) const {
    for (const auto& [l, text] : debug)
        if (l == level && text.find(part) != std::string::npos) return true;
    return false;
}

void ChatReports::OnDebugText(chat::ChatDebugLevel level, const std::string& text) {
    debug.emplace_back(level, text);
}

void ChatReports::OnPublicLines(const std::string& channel, const std::vector<std::string>& senders,
                                const std::vector<std::string>& lines) {
    // Senders and lines are paired by index, and entries without a partner are dropped.
    for (size_t i = 0; i < lines.size() && i < senders.size(); ++i)
        publicLines.push_back({channel, senders[i], lines[i]});
}

void ChatReports::OnPrivateLine(const std::string& sender, const std::string& line,
                                const std::string& channel) {
    privateLines.push_back({channel, sender, line});
}

void ChatReports::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) {
    std::vector<std::pair<std::string, bool>> report;
    // A channel with no matching result is recorded as false, so no name is lost.
    for (size_t i = 0; i < channels.size(); ++i)
        report.emplace_back(channels[i], i < results.size() && results[i]);
    subscribed.push_back(std::move(report));
}

void ChatReports::OnPresence(const std::string& user, int status, bool hasMessage,
                             const std::string& message) {
    presence.push_back({user, status, hasMessage, message});
}

ChatRig::ChatRig(int clients, const net::LinkConditions* conditions)
    : ChatRig(clients, chat::ChatServer::Options{}, conditions) {}

ChatRig::ChatRig(int clients, chat::ChatServer::Options options, const net::LinkConditions* conditions)
    : address_(kAddress), options_(std::move(options)) {
    if (options_.tokenSecret.empty()) options_.tokenSecret = kSecret;
    // Only a missing clock is filled in. It reads now_, so the service's time moves only with
    // Step.
    if (!options_.clock) options_.clock = [this] { return now_; };
    if (conditions) {
        // The simulated network shares the round clock, so its delays also pass only as the rig is
        // stepped.
        simulated_ = std::make_unique<net::SimulatedNetwork>(*conditions, [this] { return now_; });
        listener_ = simulated_->Listen(kAddress);
        factory_ = simulated_->Factory();
    } else {
        listener_ = network_.Listen(kAddress);
        factory_ = network_.Factory();
    }
    MakeServer();
    AddClients(clients);
}

void ChatRig::MakeServer() {
    // Needs listener_ to be set. The options are kept in the rig so that a restarted server gets
    // the same ones.
    server_ = std::make_unique<chat::ChatServer>(*listener_, options_);
}

std::string ChatRig::Token(const std::string& userId) {
    return TestServiceToken(userId);
}

ChatRig::ChatRig(int clients, const std::string& enetAddress)
    : factory_(net::EnetClientFactory()), address_(enetAddress) {
    AddClients(clients);
}

ChatRig::~ChatRig() {
    // Torn down in the reverse of the order in which they were built.
    clients_.clear();
    server_.reset();
    listener_.reset();
}

void ChatRig::AddClients(int clients) {
    for (int i = 0; i < clients; ++i) {
        // Each member has its own heap allocation, so the reports its client refers to stay in
        // place when the vector grows.
        auto member = std::make_unique<Member>();
        member->client = std::make_unique<chat::ChatClient>(member->reports);
        member->client->SetConnection(factory_, address_);
        clients_.push_back(std::move(member));
    }
}

void ChatRig::ServiceServer() {
    // With no server there are two cases. A service elsewhere gets a millisecond of real time to
    // answer, while a stopped in-process one still has kAddress and needs no wait.
    if (server_)
        server_->Service();
    else if (!listener_ && address_ != kAddress)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ChatRig::Step() {
    // Sixty rounds make one second of rig time.
    now_ += 1.0 / 60;
    ServiceServer();
    for (auto& member : clients_)
        member->client->Service();
}

// The condition is tested before each round and once after the last, so one that already holds
// costs no round. The default 3000 rounds cover 50 seconds of rig time.
bool ChatRig::StepUntil(const std::function<bool()>& condition, int maxRounds) {
    for (int i = 0; i < maxRounds; ++i) {
        if (condition()) return true;
        Step();
    }
    return condition();
}

void ChatRig::RestartServer() {
    StopServer();
    StartServer();
}

void ChatRig::StopServer() {
    server_.reset();
    listener_.reset();
}

void ChatRig::StartServer() {
    // A running server is left alone. Otherwise the listener comes from the same kind of network
    // as at construction, and the clock carries on.
    if (server_) return;
    listener_ = simulated_ ? simulated_->Listen(kAddress) : network_.Listen(kAddress);
    MakeServer();
}

void ChatRig::Point(Engine& engine) {
    auto& connection = chat::ChatConnection::Of(engine);
    connection.factory = factory_;
    connection.address = address_;
}

bool ChatRig::Connect(int i, const std::string& userId) {
    // Counting from here makes a reconnect wait for a new report: after one earlier connection the
    // count must reach 2.
    int before = Reports(i).connected;
    const std::string user = userId.empty() ? "u" + std::to_string(i + 1) : userId;
    if (!Client(i).Connect(kAppId, kVersion, user, Token(user))) return false;
    return StepUntil([&] { return Reports(i).connected > before; });
}

// Every connection is started before the first round, so they proceed together. It then waits
// until all clients can chat at the same time, not for a count of reports.
bool ChatRig::ConnectAll() {
    for (int i = 0; i < Count(); ++i) {
        const std::string user = "u" + std::to_string(i + 1);
        if (!Client(i).Connect(kAppId, kVersion, user, Token(user))) return false;
    }
    return StepUntil([&] {
        for (int i = 0; i < Count(); ++i)
            if (!Client(i).CanChat()) return false;
        return true;
    });
}

}  // namespace platform::testing
