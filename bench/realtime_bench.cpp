// How many 3-player rooms, each fighter streaming 10 updates a second, one core of the realtime service
// carries over ENet on loopback. One iteration sends one second of the rooms' traffic as fast as the
// service relays it; the service's own thread CPU time for that second gives rooms_per_core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/LoopbackService.h"
#include "platform/multiplayer/MultiplayerServer.h"
#include "platform/multiplayer/NetValue.h"

namespace {

using namespace platform::net;
using bench_support::All;
using bench_support::DrainUntil;

// The client side of one fighter. Draining folds incoming messages into these fields and the
// benchmark polls them: joined gates the start of streaming, and streamsIn runs on across
// iterations without being reset.
struct Player : bench_support::LoopbackPeer {
    int actor = 0;
    int streamsIn = 0;
    bool joined = false;

    void Drain() {
        // Other operations are ignored. The actor number is stored here because packet() builds
        // the fighter's view id from it.
        DrainWith([this](const std::string& op, const platform::Json& m) {
            if (op == "stream") ++streamsIn;
            if (op == "joined") {
                joined = true;
                actor = m["actor"].get<int>();
            }
        });
    }
};

void BM_ThreePlayerRoomsStreaming(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    MultiplayerServer::Options options;
    // All players connect from one loopback address, and the largest run opens 300 connections
    // (100 rooms of 3), so the limit per address must lie above that.
    options.peersPerAddress = 4000;
    bench_support::LoopbackService<MultiplayerServer> service(options);
    if (!service.Listening()) {
        state.SkipWithError("the service cannot listen");
        return;
    }

    std::vector<uint8_t> buffer;
    std::vector<Player> players(rooms * 3);
    service.Connect(players);
    auto drainUntil = [&](auto done) { return DrainUntil(players, done); };
    bool ready = drainUntil([&] { return All(players, &Player::up); });
    // Skipped altogether when the connections did not come up, so nothing is sent to a peer that
    // is not connected.
    for (size_t i = 0; ready && i < players.size(); ++i) {
        players[i].Send(
            {{"op", "hello"}, {"app", "bench"}, {"ver", "0.1"}, {"region", 0}, {"user", ""}, {"nick", "n"}},
            buffer);
        // Integer division fills the rooms in threes: players 0 to 2 ask for Room0, 3 to 5 for
        // Room1. joinOrCreate lets them arrive in any order.
        players[i].Send({{"op", "joinOrCreate"},
                         {"room", "Room" + std::to_string(i / 3)},
                         {"props", platform::Json::object()},
                         {"opts", ToJson(RoomOptions{})}},
                        buffer);
    }
    // Streaming must wait for this: until the joined reply is drained, actor is still 0 and view
    // ids would clash.
    ready = ready && drainUntil([&] { return All(players, &Player::joined); });
    if (!ready) {
        state.SkipWithError("the players did not reach their rooms");
        service.Stop();
        return;
    }

    // One fighter packet: position, rotation, action state, status table.
    platform::net::IntTable status{
        {"HP", 1200}, {"MaxHP", 1200}, {"SP", 40}, {"MaxSP", 80}, {"MaxShield", 0}};
    auto packet = [&](const Player& p, int tick) {
        platform::Json items = platform::Json::array({ToValue(platform::Vector3{float(tick), 0, 3}),
                                                      ToValue(platform::Quaternion{}), 5, ToValue(status)});
        // The id is distinct per actor: actor 2 sends view 2001.
        return platform::Json{
            {"op", "stream"},
            {"views", platform::Json::array({platform::Json::array({p.actor * 1000 + 1, items})})}};
    };
    double serverSeconds = 0;
    int expected = 0;
    for (auto _ : state) {
        double before = service.CpuSeconds();
        for (int tick = 0; tick < 10; ++tick) {
            for (auto& p : players)
                p.Send(packet(p, tick), buffer);
            // Draining after each tick keeps relayed packets from piling up until the end of the
            // second.
            for (auto& p : players)
                p.Drain();
        }
        expected += 20;  // two other fighters, ten packets each
        // streamsIn is a running total, so the target is too: 20 after the first iteration, 60
        // after the third. Waiting for it puts the relaying of this second before the closing CPU
        // reading.
        if (!drainUntil([&] {
                for (auto& p : players)
                    if (p.streamsIn < expected) return false;
                return true;
            })) {
            state.SkipWithError("streams went missing");
            break;
        }
        serverSeconds += service.CpuSeconds() - before;
    }
    service.Stop();
    double perSecondOfTraffic = serverSeconds / static_cast<double>(state.iterations());
    state.counters["server_cpu_ms_per_s"] = perSecondOfTraffic * 1000;
    // For example, 50 rooms costing 0.1 CPU seconds per second of traffic give 500 rooms per core.
    // A zero reading reports 0 instead of dividing by it.
    state.counters["rooms_per_core"] = perSecondOfTraffic > 0 ? rooms / perSecondOfTraffic : 0;
}
BENCHMARK(BM_ThreePlayerRoomsStreaming)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
