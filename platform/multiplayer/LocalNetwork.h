#pragma once
// The in-process transport: a service and any number of clients in one process, exchanging messages
// through queues with no loss. Nothing moves on its own: a message sent is seen at the receiver's next
// poll, so a test that steps the service and several client engines in turn is deterministic.
//
//   LocalNetwork network;
//   auto listener = network.Listen("local:relay");          // for MultiplayerServer
//   client.SetTransportFactory(network.Factory());            // connects to "local:relay"
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/multiplayer/Transport.h"

namespace platform::net {

class LocalNetwork {
public:
    static constexpr const char* kLocalPeer = "local";

    LocalNetwork();
    ~LocalNetwork();
    LocalNetwork(const LocalNetwork&) = delete;
    LocalNetwork& operator=(const LocalNetwork&) = delete;

    // Null when the address already has a listener.
    std::unique_ptr<ServerTransport> Listen(const std::string& address);
    // A connection to a missing listener fails at the client's first poll. `from` is the address the
    // listener sees it come from.
    std::unique_ptr<ClientTransport> Connect(const std::string& address,
                                             const std::string& from = kLocalPeer);
    ClientTransportFactory Factory();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::net
