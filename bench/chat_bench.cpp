// How many chat lines per second one core of the chat service delivers to channels of twenty
// subscribers over ENet on loopback. Each channel has twenty subscribers, one of which publishes;
// one iteration publishes a burst of lines on every channel and waits until every subscriber holds
// them. The service's own thread CPU time gives lines_per_core_second (deliveries, one per line
// and subscriber).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/chat/ChatServer.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Protocol.h"

namespace {

using namespace platform::net;

constexpr int kSubscribers = 20;
constexpr int kLinesPerBurst = 20;

double ThreadSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Member {
    std::unique_ptr<ClientTransport> link;
    bool up = false;
    bool welcomed = false;
    bool subscribed = false;
    int64_t linesIn = 0;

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
            if (op == "line") ++linesIn;
            if (op == "welcome") welcomed = true;
            if (op == "subscribed") subscribed = true;
        }
        link->Flush();
    }
};

void BM_LinesToTwentySubscriberChannels(benchmark::State& state) {
    platform::LogRouter quiet;
    quiet.SetEchoToStderr(false);
    platform::Log::SetRouter(&quiet);
    const int channels = static_cast<int>(state.range(0));
    auto transport = EnetServerTransport::Listen("127.0.0.1", 0);
    if (!transport) {
        state.SkipWithError("the service cannot listen");
        return;
    }
    platform::chat::ChatServer server(*transport);
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop) {
            transport->Wait(1);
            server.Service();
        }
    });
    clockid_t serverClock;
    pthread_getcpuclockid(serving.native_handle(), &serverClock);
    auto finish = [&] {
        stop = true;
        serving.join();
        platform::Log::SetRouter(nullptr);
    };

    std::vector<uint8_t> buffer;
    std::vector<Member> members(channels * kSubscribers);
    auto factory = EnetClientFactory();
    const std::string address = "127.0.0.1:" + std::to_string(transport->Port());
    for (auto& m : members)
        m.link = factory(address);
    auto drainUntil = [&](auto done) {
        for (int spins = 0; spins < 200000 && !done(); ++spins) {
            for (auto& m : members)
                m.Drain();
            if (spins > 1000) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return done();
    };
    auto all = [&](bool Member::*flag) {
        return [&members, flag] {
            for (auto& m : members)
                if (!(m.*flag)) return false;
            return true;
        };
    };
    bool ready = drainUntil(all(&Member::up));
    for (size_t i = 0; ready && i < members.size(); ++i)
        members[i].Send({{"op", "hello"},
                         {"app", "bench"},
                         {"ver", "1.0"},
                         {"region", "asia"},
                         {"user", "u" + std::to_string(i)}},
                        buffer);
    ready = ready && drainUntil(all(&Member::welcomed));
    for (size_t i = 0; ready && i < members.size(); ++i)
        members[i].Send({{"op", "subscribe"}, {"channels", {"channel" + std::to_string(i / kSubscribers)}}},
                        buffer);
    ready = ready && drainUntil(all(&Member::subscribed));
    if (!ready) {
        state.SkipWithError("the subscribers did not reach their channels");
        finish();
        return;
    }

    const std::string line = "Player: a chat line of an ordinary length, forty or so characters";
    double serverSeconds = 0;
    int64_t expected = 0;
    for (auto _ : state) {
        double before = ThreadSeconds(serverClock);
        for (int n = 0; n < kLinesPerBurst; ++n)
            for (int c = 0; c < channels; ++c)
                members[c * kSubscribers].Send(
                    {{"op", "publish"}, {"channel", "channel" + std::to_string(c)}, {"msg", line}}, buffer);
        expected += kLinesPerBurst;
        if (!drainUntil([&] {
                for (auto& m : members)
                    if (m.linesIn < expected) return false;
                return true;
            })) {
            state.SkipWithError("lines went missing");
            break;
        }
        serverSeconds += ThreadSeconds(serverClock) - before;
    }
    finish();
    const double deliveries =
        static_cast<double>(state.iterations()) * kLinesPerBurst * channels * kSubscribers;
    state.counters["lines_per_core_second"] = serverSeconds > 0 ? deliveries / serverSeconds : 0;
    state.counters["server_cpu_us_per_line"] = deliveries > 0 ? serverSeconds * 1e6 / deliveries : 0;
}
BENCHMARK(BM_LinesToTwentySubscriberChannels)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
