#pragma once
// What the service benchmarks share: a service on ENet loopback served by its own thread, whose CPU time
// is the figure, and client peers that each keep their link, count what they are sent and are drained
// together until a condition holds.
//
//   bench_support::LoopbackService<MultiplayerServer> service;
//   if (!service.Listening()) { state.SkipWithError("the service cannot listen"); return; }
//   std::vector<Player> players(30);        // each a LoopbackPeer with its own Drain()
//   service.Connect(players);
//   bool ready = bench_support::DrainUntil(players, [&] {
//       return bench_support::All(players, &Player::up);
//   });
//   double before = service.CpuSeconds();
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Protocol.h"

namespace bench_support {

inline double ThreadSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

template <typename Server>
class LoopbackService {
public:
    // Every peer comes from the loopback address: the options lift the service's bound per address.
    explicit LoopbackService(typename Server::Options options = {})
        : transport_(platform::net::EnetServerTransport::Listen("127.0.0.1", 0)) {
        if (!transport_) return;
        server_.emplace(*transport_, std::move(options));
        serving_ = std::thread([this] {
            while (!stop_) {
                transport_->Wait(1);
                server_->Service();
            }
        });
        pthread_getcpuclockid(serving_.native_handle(), &clock_);
    }
    ~LoopbackService() { Stop(); }
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    bool Listening() const { return transport_ != nullptr; }
    // The serving thread's CPU time so far.
    double CpuSeconds() const { return ThreadSeconds(clock_); }
    // Ends the serving thread; the figures taken so far stay.
    void Stop() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
    }
    // Gives every peer a link to the service.
    template <typename Peers>
    void Connect(Peers& peers) const {
        auto factory = platform::net::EnetClientFactory();
        const std::string address = "127.0.0.1:" + std::to_string(transport_->Port());
        for (auto& p : peers)
            p.link = factory(address);
    }

private:
    std::unique_ptr<platform::net::EnetServerTransport> transport_;
    std::optional<Server> server_;
    std::atomic<bool> stop_{false};
    std::thread serving_;
    clockid_t clock_{};
};

struct LoopbackPeer {
    std::unique_ptr<platform::net::ClientTransport> link;
    bool up = false;

    void Send(const platform::Json& m, std::vector<uint8_t>& buffer) {
        platform::net::Encode(m, buffer);
        link->Send(buffer, platform::net::Delivery::Reliable);
    }
    // Reads what has come: each message that decodes goes to `received(op, message)`.
    template <typename Received>
    void DrainWith(Received received) {
        platform::net::TransportEvent e;
        while (link->Poll(e)) {
            if (e.kind == platform::net::TransportEvent::Kind::Connected) up = true;
            if (e.kind != platform::net::TransportEvent::Kind::Received) continue;
            auto m = platform::net::Decode(e.data);
            if (!m) continue;
            received((*m)["op"].template get_ref<const std::string&>(), *m);
        }
        link->Flush();
    }
};

// Drains every peer until `done` holds (spinning at first, then resting between rounds); false when it
// did not within the bound.
template <typename Peers, typename Done>
bool DrainUntil(Peers& peers, Done done) {
    for (int spins = 0; spins < 200000 && !done(); ++spins) {
        for (auto& p : peers)
            p.Drain();
        if (spins > 1000) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return done();
}

// Whether every peer's flag is set.
template <typename Peers, typename Peer>
bool All(const Peers& peers, bool Peer::*flag) {
    for (const auto& p : peers)
        if (!(p.*flag)) return false;
    return true;
}

}  // namespace bench_support
