/*
 * Carries datagrams between a server and its clients in memory, through queues sorted by due time.
 * Listen and Connect build the two ends of a link around one shared State, which holds the clock,
 * the random generator and the counters. A Send numbers the message and passes it to Put, which
 * loses it or gives it a due time; the far end's Poll calls Receive once its own event queue is
 * empty, and Receive takes what has come due and acknowledges reliable messages. Nothing moves by
 * itself: both ends must keep polling, and keep calling Flush to have lost reliable messages sent
 * again. State takes no lock, so the ends of one network belong on one thread.
 */
#include "platform/multiplayer/SimulatedNetwork.h"

#include <deque>
#include <map>
#include <random>

namespace platform::net {

namespace {

enum class Kind : uint8_t { Reliable = 1, Unreliable = 2, Ack = 3, Open = 4, Close = 5 };

struct Datagram {
    Kind kind;
    // Reliable and unreliable messages are numbered apart. In an Ack this is the last reliable
    // number received without a gap; Open and Close leave it 0.
    uint32_t seq = 0;
    std::vector<uint8_t> payload;
};

// One direction of a link: datagrams in flight, each due at its own time.
struct Pipe {
    // Sorted by due time, so a datagram sent later with less jitter comes out first. Equal times
    // keep the order in which they were put in.
    std::multimap<double, Datagram> inFlight;
    double lastDue = 0;
};

// The sending and receiving halves of one end of a link.
struct Endpoint {
    // Both counts start at 1, which leaves 0 for "nothing yet": an Ack of expected - 1 = 0 clears
    // nothing.
    uint32_t nextReliable = 1;
    uint32_t nextUnreliable = 1;
    std::map<uint32_t, std::pair<std::vector<uint8_t>, double>> unacked;  // seq → payload, last sent
    uint32_t expected = 1;
    // Reliable payloads that overtook a missing one, kept until the gap before them closes.
    std::map<uint32_t, std::vector<uint8_t>> early;
    uint32_t lastUnreliable = 0;
    bool open = true;
};

}  // namespace

// Held by the listener and the client together, so a Close put in toClient still arrives after the
// server has let go of the link.
struct SimLink {
    uint32_t id = 0;
    Pipe toServer;
    Pipe toClient;
    Endpoint serverEnd;
    Endpoint clientEnd;
    bool closed = false;
};

struct SimListener {
    std::map<PeerId, std::shared_ptr<SimLink>> links;
    PeerId next = 1;
};

// Shared by the network and the servers and clients it makes, so an end may outlive the
// SimulatedNetwork object. Whatever the clock function refers to must then live as long.
struct SimulatedNetwork::State {
    LinkConditions conditions;
    std::function<double()> clock;
    std::mt19937 random;
    Stats stats;
    std::map<std::string, std::shared_ptr<SimListener>> listeners;

    double Now() const { return clock(); }
    // The slowest round trip plus a margin, so that an ack still on its way does not cause a
    // resend. A delay of 0.150 and a jitter of 0.060 give 2 * 0.210 + 0.05 = 0.47 s.
    double RetransmitAfter() const { return 2 * (conditions.delay + conditions.jitter) + 0.05; }

    void Put(Pipe& pipe, Datagram d, bool lossless) {
        ++stats.datagrams;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // A lossless datagram skips this draw, so making a datagram lossless or not also shifts
        // the random losses and delays of later ones under the same seed.
        if (!lossless && unit(random) < conditions.loss) {
            ++stats.lost;
            return;
        }
        double due = Now() + conditions.delay + unit(random) * conditions.jitter;
        // Due before one that was sent earlier. If the first is due at 0.20 and the next at 0.17,
        // the second counts, and lastDue stays 0.20 for the comparison after it.
        if (due < pipe.lastDue) ++stats.reordered;
        pipe.lastDue = std::max(pipe.lastDue, due);
        pipe.inFlight.emplace(due, std::move(d));
    }

    void SendData(Endpoint& from, Pipe& pipe, std::span<const uint8_t> data, Delivery delivery) {
        Datagram d;
        d.payload.assign(data.begin(), data.end());
        if (delivery == Delivery::Reliable) {
            d.kind = Kind::Reliable;
            d.seq = from.nextReliable++;
            // The payload is copied here before Put can lose the datagram, so Resend still has it.
            from.unacked[d.seq] = {d.payload, Now()};
        } else {
            d.kind = Kind::Unreliable;
            d.seq = from.nextUnreliable++;
        }
        Put(pipe, std::move(d), false);
    }

    void Resend(Endpoint& from, Pipe& pipe) {
        double now = Now();
        for (auto& [seq, entry] : from.unacked) {
            // Measured from the last sending, not the first, so one message goes out at most once
            // per interval however often Flush is called.
            if (now - entry.second < RetransmitAfter()) continue;
            entry.second = now;
            ++stats.resent;
            Put(pipe, Datagram{Kind::Reliable, seq, entry.first}, false);
        }
    }

    // Takes what is due from `in`; hands messages on in order through `deliver`, answers on `back`.
    // Returns false when the other end closed the link.
    bool Receive(Endpoint& self, Pipe& in, Pipe& back,
                 const std::function<void(std::vector<uint8_t>)>& deliver, bool& opened) {
        double now = Now();
        while (!in.inFlight.empty() && in.inFlight.begin()->first <= now) {
            Datagram d = std::move(in.inFlight.begin()->second);
            in.inFlight.erase(in.inFlight.begin());
            switch (d.kind) {
                case Kind::Open:
                    opened = true;
                    break;
                case Kind::Close:
                    // Datagrams still in flight behind the Close stay undelivered: the client
                    // stops receiving, and the server drops the link.
                    return false;
                case Kind::Ack:
                    // Cumulative: everything up to seq arrived.
                    for (auto it = self.unacked.begin(); it != self.unacked.end() && it->first <= d.seq;)
                        it = self.unacked.erase(it);
                    break;
                case Kind::Unreliable:
                    // A number at or below the last one handed on is too old: once 4 is delivered,
                    // a late 3 is dropped. Gaps are not waited for.
                    if (d.seq > self.lastUnreliable) {
                        self.lastUnreliable = d.seq;
                        deliver(std::move(d.payload));
                    }
                    break;
                case Kind::Reliable:
                    if (d.seq >= self.expected) self.early.emplace(d.seq, std::move(d.payload));
                    // With expected at 3, the arrival of 5 is only stored and Ack 2 goes back; 3
                    // is delivered and answered with Ack 3; then 4 releases both 4 and 5, and Ack
                    // 5 goes back.
                    while (!self.early.empty() && self.early.begin()->first == self.expected) {
                        deliver(std::move(self.early.begin()->second));
                        self.early.erase(self.early.begin());
                        ++self.expected;
                    }
                    // Duplicates are answered too. Acks can be lost, and without a fresh one the
                    // sender would resend the same message for ever.
                    Put(back, Datagram{Kind::Ack, self.expected - 1, {}}, false);
                    break;
            }
        }
        return true;
    }
};

namespace {

class SimServer : public ServerTransport {
public:
    SimServer(std::shared_ptr<SimulatedNetwork::State> s, std::string address, std::shared_ptr<SimListener> l)
        : s_(std::move(s)), address_(std::move(address)), l_(std::move(l)) {}
    // Tells the remaining clients and frees the address, so that Listen can use it again.
    ~SimServer() override {
        for (auto& [id, link] : l_->links)
            if (!link->closed) s_->Put(link->toClient, Datagram{Kind::Close, 0, {}}, true);
        s_->listeners.erase(address_);
    }
    bool Poll(TransportEvent& out) override {
        // New datagrams are taken in only when the queue has run dry; callers poll until false to
        // get everything that is due.
        if (ready_.empty()) Gather();
        if (ready_.empty()) return false;
        out = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    void Send(PeerId peer, std::span<const uint8_t> data, Delivery delivery) override {
        auto it = l_->links.find(peer);
        if (it == l_->links.end() || it->second->closed) return;
        s_->SendData(it->second->serverEnd, it->second->toClient, data, delivery);
    }
    void Disconnect(PeerId peer) override {
        auto it = l_->links.find(peer);
        if (it == l_->links.end()) return;
        it->second->closed = true;
        s_->Put(it->second->toClient, Datagram{Kind::Close, 0, {}}, true);
        // The server hears of its own disconnect through Poll, behind the events already queued,
        // while the client hears after the link's delay.
        ready_.push_back({TransportEvent::Kind::Disconnected, peer, {}});
        l_->links.erase(it);
    }
    void Flush() override {
        for (auto& [id, link] : l_->links)
            s_->Resend(link->serverEnd, link->toClient);
    }

private:
    void Gather() {
        std::vector<PeerId> gone;
        for (auto& [id, link] : l_->links) {
            PeerId peer = id;
            bool opened = false;
            bool alive = s_->Receive(
                link->serverEnd, link->toServer, link->toClient,
                [&](std::vector<uint8_t> bytes) {
                    ready_.push_back({TransportEvent::Kind::Received, peer, std::move(bytes)});
                },
                opened);
            // Put in front because a message can overtake the Open: when both come due in one
            // gathering, Connected still precedes the message.
            if (opened) ready_.push_front({TransportEvent::Kind::Connected, peer, {}});
            if (!alive) gone.push_back(id);
        }
        // Erased after the loop, since erasing inside it would invalidate the iterator in use.
        for (PeerId id : gone) {
            l_->links.erase(id);
            ready_.push_back({TransportEvent::Kind::Disconnected, id, {}});
        }
    }

    std::shared_ptr<SimulatedNetwork::State> s_;
    std::string address_;
    std::shared_ptr<SimListener> l_;
    std::deque<TransportEvent> ready_;
};

class SimClient : public ClientTransport {
public:
    SimClient(std::shared_ptr<SimulatedNetwork::State> s, std::shared_ptr<SimLink> link, bool reachable)
        : s_(std::move(s)), link_(std::move(link)), reachable_(reachable) {}
    ~SimClient() override { Disconnect(); }
    bool Poll(TransportEvent& out) override {
        // An address without a listener is reported as one Disconnected event on the first Poll,
        // not by Connect itself.
        if (!reachable_) {
            reachable_ = true;
            closed_ = true;
            out = {TransportEvent::Kind::Disconnected, 0, {}};
            return true;
        }
        if (ready_.empty() && !closed_) {
            bool opened = false;
            bool alive = s_->Receive(
                link_->clientEnd, link_->toClient, link_->toServer,
                [&](std::vector<uint8_t> bytes) {
                    ready_.push_back({TransportEvent::Kind::Received, 0, std::move(bytes)});
                },
                opened);
            if (opened) ready_.push_front({TransportEvent::Kind::Connected, 0, {}});
            if (!alive) {
                closed_ = true;
                ready_.push_back({TransportEvent::Kind::Disconnected, 0, {}});
            }
        }
        if (ready_.empty()) return false;
        out = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    void Send(std::span<const uint8_t> data, Delivery delivery) override {
        if (!closed_) s_->SendData(link_->clientEnd, link_->toServer, data, delivery);
    }
    void Disconnect() override {
        // Makes a second call harmless, as when the destructor follows an explicit Disconnect or
        // the server's Close.
        if (closed_) return;
        closed_ = true;
        s_->Put(link_->toServer, Datagram{Kind::Close, 0, {}}, true);
    }
    void Flush() override {
        if (!closed_) s_->Resend(link_->clientEnd, link_->toServer);
    }

private:
    std::shared_ptr<SimulatedNetwork::State> s_;
    std::shared_ptr<SimLink> link_;
    bool reachable_;
    bool closed_ = false;
    std::deque<TransportEvent> ready_;
};

}  // namespace

SimulatedNetwork::SimulatedNetwork(LinkConditions conditions, std::function<double()> clock)
    : state_(std::make_shared<State>()) {
    state_->conditions = conditions;
    state_->clock = std::move(clock);
    state_->random.seed(conditions.seed);
}

SimulatedNetwork::~SimulatedNetwork() = default;

std::unique_ptr<ServerTransport> SimulatedNetwork::Listen(const std::string& address) {
    // An address carries one listener at a time; a second Listen gets null.
    if (state_->listeners.count(address)) return nullptr;
    auto l = std::make_shared<SimListener>();
    state_->listeners[address] = l;
    return std::make_unique<SimServer>(state_, address, l);
}

std::unique_ptr<ClientTransport> SimulatedNetwork::Connect(const std::string& address) {
    auto link = std::make_shared<SimLink>();
    auto it = state_->listeners.find(address);
    if (it == state_->listeners.end()) return std::make_unique<SimClient>(state_, link, false);
    link->id = it->second->next++;
    it->second->links[link->id] = link;
    // The handshake travels both ways with the link's delay, never lost.
    state_->Put(link->toServer, Datagram{Kind::Open, 0, {}}, true);
    state_->Put(link->toClient, Datagram{Kind::Open, 0, {}}, true);
    return std::make_unique<SimClient>(state_, link, true);
}

ClientTransportFactory SimulatedNetwork::Factory() {
    // Captures this, so the factory must not be called after the network is gone.
    return [this](const std::string& address) { return Connect(address); };
}

const SimulatedNetwork::Stats& SimulatedNetwork::GetStats() const {
    return state_->stats;
}

}  // namespace platform::net
