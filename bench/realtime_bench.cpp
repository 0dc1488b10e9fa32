// How many 3-player rooms, each fighter streaming 10 updates a second, one core of the realtime service
// carries over ENet on loopback. One iteration sends one second of the rooms' traffic as fast as the
// service relays it; the service's own thread CPU time for that second gives rooms_per_core.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/MultiplayerServer.h"
#include "platform/multiplayer/NetValue.h"

namespace {

using namespace platform::net;

double ThreadSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Player {
    std::unique_ptr<ClientTransport> link;
    int actor = 0;
    int streamsIn = 0;
    bool up = false;
    bool joined = false;

    void Send(const platform::Json& m, std::vector<uint8_t>& buffer) {
        Encode(m, buffer);
        link->Send(buffer, Delivery::Reliable);
    }
    void Drain() {
        TransportEvent e;
        while (link->Poll(e)) {
            if (e.kind == TransportEvent::Kind::Connected) up = true;
            if (e.kind != TransportEvent::Kind::Received) continue;
            auto m = Decode(e.data);
            if (!m) continue;
            const std::string& op = (*m)["op"].get_ref<const std::string&>();
            if (op == "stream") ++streamsIn;
            if (op == "joined") {
                joined = true;
                actor = (*m)["actor"].get<int>();
            }
        }
        link->Flush();
    }
};

void BM_ThreePlayerRoomsStreaming(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    auto transport = EnetServerTransport::Listen("127.0.0.1", 0);
    if (!transport) {
        state.SkipWithError("the service cannot listen");
        return;
    }
    MultiplayerServer server(*transport);
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop) {
            transport->Wait(1);
            server.Service();
        }
    });
    clockid_t serverClock;
    pthread_getcpuclockid(serving.native_handle(), &serverClock);

    std::vector<uint8_t> buffer;
    std::vector<Player> players(rooms * 3);
    auto factory = EnetClientFactory();
    const std::string address = "127.0.0.1:" + std::to_string(transport->Port());
    for (auto& p : players)
        p.link = factory(address);
    auto drainUntil = [&](auto done) {
        for (int spins = 0; spins < 200000 && !done(); ++spins) {
            for (auto& p : players)
                p.Drain();
            if (spins > 1000) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return done();
    };
    bool ready = drainUntil([&] {
        for (auto& p : players)
            if (!p.up) return false;
        return true;
    });
    for (size_t i = 0; ready && i < players.size(); ++i) {
        players[i].Send(
            {{"op", "hello"}, {"app", "bench"}, {"ver", "0.1"}, {"region", 0}, {"user", "u"}, {"nick", "n"}},
            buffer);
        players[i].Send({{"op", "joinOrCreate"},
                         {"room", "Room" + std::to_string(i / 3)},
                         {"props", platform::Json::object()},
                         {"opts", ToJson(RoomOptions{})}},
                        buffer);
    }
    ready = ready && drainUntil([&] {
                for (auto& p : players)
                    if (!p.joined) return false;
                return true;
            });
    if (!ready) {
        state.SkipWithError("the players did not reach their rooms");
        stop = true;
        serving.join();
        return;
    }

    // One fighter packet: position, rotation, action state, status table.
    platform::net::IntTable status{
        {"HP", 1200}, {"MaxHP", 1200}, {"SP", 40}, {"MaxSP", 80}, {"MaxShield", 0}};
    auto packet = [&](const Player& p, int tick) {
        platform::Json items = platform::Json::array({ToValue(platform::Vector3{float(tick), 0, 3}),
                                                      ToValue(platform::Quaternion{}), 5, ToValue(status)});
        return platform::Json{
            {"op", "stream"},
            {"views", platform::Json::array({platform::Json::array({p.actor * 1000 + 1, items})})}};
    };
    double serverSeconds = 0;
    int expected = 0;
    for (auto _ : state) {
        double before = ThreadSeconds(serverClock);
        for (int tick = 0; tick < 10; ++tick) {
            for (auto& p : players)
                p.Send(packet(p, tick), buffer);
            for (auto& p : players)
                p.Drain();
        }
        expected += 20;  // two other fighters, ten packets each
        if (!drainUntil([&] {
                for (auto& p : players)
                    if (p.streamsIn < expected) return false;
                return true;
            })) {
            state.SkipWithError("streams went missing");
            break;
        }
        serverSeconds += ThreadSeconds(serverClock) - before;
    }
    stop = true;
    serving.join();
    double perSecondOfTraffic = serverSeconds / static_cast<double>(state.iterations());
    state.counters["server_cpu_ms_per_s"] = perSecondOfTraffic * 1000;
    state.counters["rooms_per_core"] = perSecondOfTraffic > 0 ? rooms / perSecondOfTraffic : 0;
}
BENCHMARK(BM_ThreePlayerRoomsStreaming)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
