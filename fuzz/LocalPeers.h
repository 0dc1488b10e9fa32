#pragma once
// What the fuzz targets of the chat and realtime peers share: a service on an in-process network with
// two peers connected to it (the fuzzer's and another's), messages sent as a peer frames them, and a world
// kept across inputs and made again every few thousand (so state from earlier inputs does not pile up).
//
//   struct World : fuzz::ServiceWorld<MultiplayerServer> {
//       World() : ServiceWorld("local:relay") { Send(*fuzzer, {{"op", "hello"}}); Settle(); }
//   };
//   fuzz::Recycled<World>().Feed(data, size);
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/Protocol.h"

namespace fuzz {

// One message, encoded and sent reliably by a client peer or by the service's side to `to`.
inline void Send(platform::net::ClientTransport& peer, const platform::Json& m) {
    std::vector<uint8_t> bytes;
    platform::net::Encode(m, bytes);
    peer.Send(bytes, platform::net::Delivery::Reliable);
}
inline void Send(platform::net::ServerTransport& listener, platform::net::PeerId to,
                 const platform::Json& m) {
    std::vector<uint8_t> bytes;
    platform::net::Encode(m, bytes);
    listener.Send(to, bytes, platform::net::Delivery::Reliable);
}

// Reads and drops whatever the transport has waiting.
template <typename Transport>
void Drain(Transport& transport) {
    platform::net::TransportEvent e;
    while (transport.Poll(e)) {
    }
}

// A service of type Server listening at `address`, and two peers connected to it.
template <typename Server>
struct ServiceWorld {
    platform::net::LocalNetwork network;
    std::unique_ptr<platform::net::ServerTransport> listener;
    Server server;
    std::unique_ptr<platform::net::ClientTransport> fuzzer;
    std::unique_ptr<platform::net::ClientTransport> other;

    explicit ServiceWorld(const char* address, typename Server::Options options = {})
        : listener(network.Listen(address)),
          server(*listener, std::move(options)),
          fuzzer(network.Connect(address)),
          other(network.Connect(address)) {}

    static void Send(platform::net::ClientTransport& peer, const platform::Json& m) { fuzz::Send(peer, m); }
    // The service answers what was sent; both peers' replies are dropped.
    void Settle() {
        server.Service();
        Drain(*fuzzer);
        Drain(*other);
    }
    // One input as raw bytes from the fuzzer's peer.
    void Feed(const uint8_t* data, size_t size) {
        fuzzer->Send({data, size}, platform::net::Delivery::Reliable);
        Settle();
    }
};

// The world the inputs go to: made on first use and again every 4096 inputs, or at once when `spent`
// says the last input left it unusable.
template <typename World>
World& Recycled(bool (*spent)(World&) = nullptr) {
    static std::unique_ptr<World> world;
    static int uses = 0;
    if (!world || ++uses % 4096 == 0 || (spent && spent(*world))) world = std::make_unique<World>();
    return *world;
}

}  // namespace fuzz
