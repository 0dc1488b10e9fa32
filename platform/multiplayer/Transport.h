#pragma once
// How messages travel between the service and its clients, apart from what they mean. A transport
// moves whole messages (byte strings) reliably and in order per sender, or unreliably where asked; it
// reports connections, messages and disconnections as events that its owner polls, on its own thread.
//
//   TransportEvent event;
//   while (server.Poll(event)) { ... event.kind, event.peer, event.data ... }
//   server.Send(peer, bytes, Delivery::Reliable);
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::net {

using PeerId = uint32_t;

enum class Delivery { Reliable, Unreliable };

struct TransportEvent {
    enum class Kind { Connected, Received, Disconnected };
    Kind kind = Kind::Received;
    PeerId peer = 0;            // server side only
    std::vector<uint8_t> data;  // Received only
    // Connected, server side: the network address the peer came from, without its port; the
    // services bound how many connections one address holds.
    std::string from{};
};

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    virtual bool Poll(TransportEvent& out) = 0;
    virtual void Send(PeerId peer, std::span<const uint8_t> data, Delivery delivery) = 0;
    virtual void Disconnect(PeerId peer) = 0;
    // Pushes queued sends out (a no-op where sends leave at once).
    virtual void Flush() {}
};

// One connection attempt: Connected when it stands, Disconnected when it failed or ended.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    virtual bool Poll(TransportEvent& out) = 0;
    virtual void Send(std::span<const uint8_t> data, Delivery delivery) = 0;
    virtual void Disconnect() = 0;
    virtual void Flush() {}
};

// Opens a connection attempt to an address; null when it cannot even start.
using ClientTransportFactory = std::function<std::unique_ptr<ClientTransport>(const std::string& address)>;

}  // namespace platform::net
