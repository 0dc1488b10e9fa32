/*
 * Moves messages between a server end and client ends through in-memory queues, without threads or
 * locks. Connect puts a Link in the listener's map and queues Connected for both sides; after that
 * a send pushes onto the other side's queue and a Poll pops from its own. Both ends share the
 * Link, so either can close it by clearing open, while messages queued earlier can still be
 * polled. Servers share the address table with the network and take their entry out when
 * destroyed.
 */
#include "platform/multiplayer/LocalNetwork.h"

namespace platform::net {

struct Link {
    PeerId id = 0;
    std::deque<TransportEvent> toClient;
    bool open = true;
};

struct Listener {
    std::deque<TransportEvent> events;
    std::map<PeerId, std::shared_ptr<Link>> links;
    PeerId nextPeer = 1;
};

struct LocalNetwork::State {
    std::map<std::string, std::shared_ptr<Listener>> listeners;
};

namespace {

class LocalServer : public ServerTransport {
public:
    LocalServer(std::shared_ptr<LocalNetwork::State> state, std::string address,
                std::shared_ptr<Listener> listener)
        : state_(std::move(state)), address_(std::move(address)), listener_(std::move(listener)) {}
    ~LocalServer() override {
        for (auto& [id, link] : listener_->links) {
            if (!link->open) continue;
            link->open = false;
            // Queued behind earlier messages, so the client reads those before it learns of the
            // close.
            link->toClient.push_back({TransportEvent::Kind::Disconnected, 0, {}});
        }
        // Frees the address, so that Listen can succeed on it again.
        state_->listeners.erase(address_);
    }
    bool Poll(TransportEvent& out) override {
        if (listener_->events.empty()) return false;
        out = std::move(listener_->events.front());
        listener_->events.pop_front();
        return true;
    }
    // The delivery kind is ignored: the queue neither loses nor reorders anything.
    void Send(PeerId peer, std::span<const uint8_t> data, Delivery) override {
        auto it = listener_->links.find(peer);
        if (it == listener_->links.end() || !it->second->open) return;
        it->second->toClient.push_back({TransportEvent::Kind::Received, 0, {data.begin(), data.end()}});
    }
    void Disconnect(PeerId peer) override {
        auto it = listener_->links.find(peer);
        if (it == listener_->links.end()) return;
        if (it->second->open) {
            it->second->open = false;
            it->second->toClient.push_back({TransportEvent::Kind::Disconnected, 0, {}});
        }
        // With open already false, a later Disconnect by the client returns early, so the server
        // gets one Disconnected event for this peer.
        listener_->links.erase(it);
        listener_->events.push_back({TransportEvent::Kind::Disconnected, peer, {}});
    }

private:
    std::shared_ptr<LocalNetwork::State> state_;
    std::string address_;
    std::shared_ptr<Listener> listener_;
};

class LocalClient : public ClientTransport {
public:
    // The weak pointer lets the listener go with its server; sends made after that find nothing to
    // lock and are dropped.
    LocalClient(std::weak_ptr<Listener> listener, std::shared_ptr<Link> link)
        : listener_(std::move(listener)), link_(std::move(link)) {}
    ~LocalClient() override { Disconnect(); }
    bool Poll(TransportEvent& out) override {
        if (link_->toClient.empty()) return false;
        out = std::move(link_->toClient.front());
        link_->toClient.pop_front();
        return true;
    }
    void Send(std::span<const uint8_t> data, Delivery) override {
        auto listener = listener_.lock();
        if (!listener || !link_->open) return;
        listener->events.push_back({TransportEvent::Kind::Received, link_->id, {data.begin(), data.end()}});
    }
    void Disconnect() override {
        if (!link_->open) return;
        // Cleared first, so the destructor's own call does nothing after an explicit Disconnect.
        // The client queues no event for itself, as with the ENet client.
        link_->open = false;
        if (auto listener = listener_.lock()) {
            listener->events.push_back({TransportEvent::Kind::Disconnected, link_->id, {}});
            listener->links.erase(link_->id);
        }
    }

private:
    std::weak_ptr<Listener> listener_;
    std::shared_ptr<Link> link_;
};

}  // namespace

LocalNetwork::LocalNetwork() : state_(std::make_shared<State>()) {}
LocalNetwork::~LocalNetwork() = default;

std::unique_ptr<ServerTransport> LocalNetwork::Listen(const std::string& address) {
    if (state_->listeners.count(address)) return nullptr;
    auto listener = std::make_shared<Listener>();
    state_->listeners[address] = listener;
    return std::make_unique<LocalServer>(state_, address, listener);
}

std::unique_ptr<ClientTransport> LocalNetwork::Connect(const std::string& address, const std::string& from) {
    auto link = std::make_shared<Link>();
    auto it = state_->listeners.find(address);
    if (it == state_->listeners.end()) {
        // A failed connection still yields a client, closed and with one Disconnected event
        // waiting, so callers handle it like any other failed attempt.
        link->open = false;
        link->toClient.push_back({TransportEvent::Kind::Disconnected, 0, {}});
        return std::make_unique<LocalClient>(std::weak_ptr<Listener>(), link);
    }
    auto& listener = *it->second;
    link->id = listener.nextPeer++;
    // The map and the client share this Link, so the client can still drain its queue after the
    // listener has dropped it.
    listener.links[link->id] = link;
    listener.events.push_back({TransportEvent::Kind::Connected, link->id, {}, from});
    link->toClient.push_back({TransportEvent::Kind::Connected, 0, {}});
    return std::make_unique<LocalClient>(it->second, link);
}

ClientTransportFactory LocalNetwork::Factory() {
    // The factory holds a plain pointer to this network, so the network must outlive every use of
    // it.
    return [this](const std::string& address) { return Connect(address); };
}

}  // namespace platform::net
