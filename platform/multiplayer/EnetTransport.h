#pragma once
// The ENet transport: UDP with ENet's own reliability. Channel 0 carries reliable messages in order,
// channel 1 unreliable ones (ENet drops those that arrive after a newer one).
//
//   auto server = EnetServerTransport::Listen("127.0.0.1", 0);   // 0: an ephemeral port
//   server->Port();
//   client.SetTransportFactory(EnetClientFactory());              // connects to "127.0.0.1:port"
#include <memory>
#include <string>

#include "platform/multiplayer/Transport.h"

typedef struct _ENetHost ENetHost;

namespace platform::net {

class EnetServerTransport : public ServerTransport {
public:
    // Null (with a logged reason) when the address cannot be bound.
    static std::unique_ptr<EnetServerTransport> Listen(const std::string& host, int port,
                                                       size_t maxPeers = 4000);
    ~EnetServerTransport() override;

    int Port() const { return port_; }
    // Waits up to `milliseconds` for traffic; the next Poll then reports it.
    void Wait(int milliseconds);

    bool Poll(TransportEvent& out) override;
    void Send(PeerId peer, std::span<const uint8_t> data, Delivery delivery) override;
    void Disconnect(PeerId peer) override;
    void Flush() override;

private:
    EnetServerTransport() = default;
    struct Peers;
    ENetHost* host_ = nullptr;
    int port_ = 0;
    std::unique_ptr<Peers> peers_;
};

// Connection attempts to "host:port".
ClientTransportFactory EnetClientFactory();

}  // namespace platform::net
