#pragma once
// The simulating transport, for fault tests: every datagram may be lost, is delayed by a base delay
// plus a random jitter (so datagrams overtake each other), all drawn from one seeded generator and
// timed by a clock the test advances. Above it sits a small reliability layer: reliable messages carry
// a sequence number and are resent until acknowledged, and the receiver hands them on in order;
// unreliable ones are dropped when lost or older than one already handed on. Connecting and
// disconnecting are not subject to loss.
//
//   SimulatedNetwork network({.loss = 0.05, .delay = 0.150, .jitter = 0.050, .seed = 7}, [&] { return now;
//   }); auto listener = network.Listen("sim:relay"); client.SetTransportFactory(network.Factory());
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/multiplayer/Transport.h"

namespace platform::net {

struct LinkConditions {
    double loss = 0;    // chance that a datagram is lost, 0 to 1
    double delay = 0;   // seconds, one way
    double jitter = 0;  // up to this many seconds more, uniformly
    uint32_t seed = 1;
};

class SimulatedNetwork {
public:
    struct Stats {
        uint64_t datagrams = 0;
        uint64_t lost = 0;
        uint64_t resent = 0;
        uint64_t reordered = 0;
    };

    SimulatedNetwork(LinkConditions conditions, std::function<double()> clock);
    ~SimulatedNetwork();
    SimulatedNetwork(const SimulatedNetwork&) = delete;
    SimulatedNetwork& operator=(const SimulatedNetwork&) = delete;

    std::unique_ptr<ServerTransport> Listen(const std::string& address);
    std::unique_ptr<ClientTransport> Connect(const std::string& address);
    ClientTransportFactory Factory();
    const Stats& GetStats() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::net
