/*
 * Carries transport messages over ENet, with one class for the client end and one for the
 * listening end. Poll drives ENet without blocking and turns one ENet event per call into a
 * TransportEvent, so a caller loops until it returns false. Sends are queued in ENet and leave at
 * the next service or flush. The server numbers its peers itself and stores the number in each
 * ENet peer's data pointer, so an event leads back to its PeerId without a search.
 */
#include "platform/multiplayer/EnetTransport.h"

#include <enet/enet.h>

#include <charconv>
#include <deque>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/multiplayer/Protocol.h"

namespace platform::net {

namespace {

constexpr size_t kChannels = 2;

bool Initialize() {
    // A failed start is not retried: the lambda runs once, and later callers get the stored
    // result.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = enet_initialize() == 0; });
    return ok;
}

// ENet copies the bytes into the packet with these flags, so the caller may reuse its buffer as
// soon as this returns.
ENetPacket* MakePacket(std::span<const uint8_t> data, Delivery delivery) {
    return enet_packet_create(data.data(), data.size(),
                              delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

// ENet orders packets per channel. On a shared channel an unreliable message could be held back
// behind a reliable one that is being resent.
uint8_t ChannelOf(Delivery delivery) {
    return delivery == Delivery::Reliable ? 0 : 1;
}

bool ParseAddress(const std::string& text, ENetAddress& out) {
    // Splits at the last colon. The port must use up the rest of the text: "host:80" passes, while
    // "host:80x", "host:0" and "host:65536" are refused.
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    int port = 0;
    auto [end, ec] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535) return false;
    // The host part may be a name, in which case this lookup can block until it is resolved.
    if (enet_address_set_host(&out, text.substr(0, colon).c_str()) != 0) return false;
    out.port = static_cast<enet_uint16>(port);
    return true;
}

class EnetClient : public ClientTransport {
public:
    EnetClient(ENetHost* host, ENetPeer* peer) : host_(host), peer_(peer) {}
    ~EnetClient() override {
        // The peer lives inside the host, so it is told goodbye before the host is destroyed. The
        // immediate form is used because no later service call could finish a normal disconnect.
        if (peer_) {
            enet_peer_disconnect_now(peer_, 0);
            peer_ = nullptr;
        }
        enet_host_destroy(host_);
    }
    bool Poll(TransportEvent& out) override {
        // After a local Disconnect nothing more is reported, not even a Disconnected event; that
        // event comes from a close by the service or a timeout.
        if (closed_) return false;
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    out.kind = TransportEvent::Kind::Connected;
                    out.data.clear();
                    return true;
                case ENET_EVENT_TYPE_RECEIVE:
                    out.kind = TransportEvent::Kind::Received;
                    // A received packet belongs to the receiver, so its bytes are copied out
                    // before it is destroyed.
                    out.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    return true;
                case ENET_EVENT_TYPE_DISCONNECT:
                    // ENet resets the peer after this event, so the pointer is dropped and Send
                    // becomes a no-op.
                    peer_ = nullptr;
                    closed_ = true;
                    out.kind = TransportEvent::Kind::Disconnected;
                    out.data.clear();
                    return true;
                default:
                    break;
            }
        }
        return false;
    }
    void Send(std::span<const uint8_t> data, Delivery delivery) override {
        if (peer_) enet_peer_send(peer_, ChannelOf(delivery), MakePacket(data, delivery));
    }
    void Disconnect() override {
        if (!peer_) return;
        enet_peer_disconnect(peer_, 0);
        // Poll stops servicing the host once closed_ is set, so the disconnect notice has to leave
        // now.
        enet_host_flush(host_);
        peer_ = nullptr;
        closed_ = true;
    }
    void Flush() override { enet_host_flush(host_); }

private:
    ENetHost* host_;
    ENetPeer* peer_;
    bool closed_ = false;
};

}  // namespace

struct EnetServerTransport::Peers {
    std::map<PeerId, ENetPeer*> byId;
    // Starts at 1, so that a null data pointer, which reads as id 0, means a peer without an id.
    PeerId next = 1;
};

std::unique_ptr<EnetServerTransport> EnetServerTransport::Listen(const std::string& host, int port,
                                                                 size_t maxPeers) {
    if (!Initialize()) {
        Log::Error("UDP transport: ENet does not start");
        return nullptr;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        Log::Error("UDP transport: no address " + host);
        return nullptr;
    }
    address.port = static_cast<enet_uint16>(port);
    ENetHost* h = enet_host_create(&address, maxPeers, kChannels, 0, 0);
    if (!h) {
        Log::Error("UDP transport: cannot listen on " + host + ":" + std::to_string(port));
        return nullptr;
    }
    // Larger messages are refused anyway: ENet need not gather them.
    h->maximumPacketSize = kMaxMessageBytes;
    ENetAddress bound{};
    // With port 0 the system picks the port, so Port() must come from the bound socket and not
    // from the argument.
    enet_socket_get_address(h->socket, &bound);
    std::unique_ptr<EnetServerTransport> t(new EnetServerTransport());
    t->host_ = h;
    t->port_ = bound.port;
    t->peers_ = std::make_unique<Peers>();
    return t;
}

EnetServerTransport::~EnetServerTransport() {
    if (!host_) return;
    for (auto& [id, peer] : peers_->byId)
        enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host_);
}

void EnetServerTransport::Wait(int milliseconds) {
    // Looks at the socket's readiness without reading from it; the data stays there for Poll.
    ENetSocketSet set;
    ENET_SOCKETSET_EMPTY(set);
    ENET_SOCKETSET_ADD(set, host_->socket);
    enet_socketset_select(host_->socket, &set, nullptr, static_cast<enet_uint32>(milliseconds));
}

bool EnetServerTransport::Poll(TransportEvent& out) {
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                PeerId id = peers_->next++;
                // The id travels in the pointer value itself; nothing is allocated, so there is
                // nothing to free when the peer goes.
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                peers_->byId[id] = event.peer;
                out.kind = TransportEvent::Kind::Connected;
                out.peer = id;
                out.data.clear();
                char ip[64] = {};
                // The address is reported with the Connected event alone; the other events clear
                // it. If it cannot be written as text, its numeric form stands in, so admission by
                // address still has a key.
                if (enet_address_get_host_ip(&event.peer->address, ip, sizeof ip) == 0)
                    out.from = ip;
                else
                    out.from = std::to_string(event.peer->address.host);
                return true;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                out.kind = TransportEvent::Kind::Received;
                out.from.clear();
                out.peer = static_cast<PeerId>(reinterpret_cast<uintptr_t>(event.peer->data));
                out.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                return true;
            case ENET_EVENT_TYPE_DISCONNECT: {
                PeerId id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(event.peer->data));
                peers_->byId.erase(id);
                // ENet reuses peer slots, so the old id must not stay behind in this one.
                event.peer->data = nullptr;
                // A peer without an id was not reported as connected, so its end is not reported
                // either and the loop goes on to the next event.
                if (id == 0) break;
                out.kind = TransportEvent::Kind::Disconnected;
                out.from.clear();
                out.peer = id;
                out.data.clear();
                return true;
            }
            default:
                break;
        }
    }
    return false;
}

void EnetServerTransport::Send(PeerId peer, std::span<const uint8_t> data, Delivery delivery) {
    auto it = peers_->byId.find(peer);
    // A peer may have gone since the caller last polled; messages to an unknown id are dropped
    // silently.
    if (it == peers_->byId.end()) return;
    enet_peer_send(it->second, ChannelOf(delivery), MakePacket(data, delivery));
}

void EnetServerTransport::Disconnect(PeerId peer) {
    auto it = peers_->byId.find(peer);
    // Packets already queued go out first, so a last message explaining the refusal can still
    // arrive. The id stays mapped until Poll meets ENet's disconnect event, which also reports
    // this close as Disconnected.
    if (it != peers_->byId.end()) enet_peer_disconnect_later(it->second, 0);
}

void EnetServerTransport::Flush() {
    enet_host_flush(host_);
}

// The returned client is still connecting. Success or failure shows up later through its Poll.
ClientTransportFactory EnetClientFactory() {
    return [](const std::string& address) -> std::unique_ptr<ClientTransport> {
        if (!Initialize()) return nullptr;
        ENetAddress target{};
        if (!ParseAddress(address, target)) {
            Log::Error("Multiplayer client: \"" + address + "\" is not host:port");
            return nullptr;
        }
        // No address means no fixed local port; the single peer slot is for the service.
        ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
        if (!host) return nullptr;
        ENetPeer* peer = enet_host_connect(host, &target, kChannels, 0);
        if (!peer) {
            enet_host_destroy(host);
            return nullptr;
        }
        // Give up on an unreachable service within a few seconds instead of ENet's half minute.
        enet_peer_timeout(peer, 0, 3000, 5000);
        // From here the client owns the host and destroys it; the failure path above has to do
        // that itself.
        return std::make_unique<EnetClient>(host, peer);
    };
}

}  // namespace platform::net
