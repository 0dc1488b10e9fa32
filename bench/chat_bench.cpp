// How many chat lines per second one core of the chat service delivers to channels of twenty
// subscribers over ENet on loopback. Each channel has twenty subscribers, one of which publishes;
// one iteration publishes a burst of lines on every channel and waits until every subscriber holds
// them. The service's own thread CPU time gives lines_per_core_second (deliveries, one per line
// and subscriber).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/LoopbackService.h"
#include "platform/chat/ChatServer.h"
#include "platform/core/Log.h"
#include "platform/core/ServiceToken.h"

namespace {

using namespace platform::net;
using bench_support::All;
using bench_support::DrainUntil;

// Starts a ChatServer on loopback and brings every Member through connecting, hello and
// subscribing, each stage waiting until all members have finished the one before. The timed loop
// then publishes bursts and drains the peers until the line counts reach the expected total,
// adding up the service's CPU time around each burst. Members are grouped by index: member i
// belongs to channel i / 20, and the first of each group publishes.
constexpr int kSubscribers = 20;
constexpr int kLinesPerBurst = 20;

struct Member : bench_support::LoopbackPeer {
    bool welcomed = false;
    bool subscribed = false;
    // Counts over the whole run and is not reset between bursts, so it is compared with a running
    // total.
    int64_t linesIn = 0;

    void Drain() {
        DrainWith([this](const std::string& op, const platform::Json&) {
            if (op == "line") ++linesIn;
            if (op == "welcome") welcomed = true;
            if (op == "subscribed") subscribed = true;
        });
    }
};

void BM_LinesToTwentySubscriberChannels(benchmark::State& state) {
    platform::LogRouter quiet;
    quiet.SetEchoToStderr(false);
    platform::Log::SetRouter(&quiet);
    const int channels = static_cast<int>(state.range(0));
    // The service's bounds are for people typing; the figure is its delivery.
    platform::chat::ChatServer::Options options;
    options.tokenSecret = "bench";
    // All peers come from one address, and the largest run needs 50 * 20 = 1000 connections.
    options.connectionsPerAddress = 4000;
    // No time per line and a huge burst allowance keep the rate limit from holding back the
    // publishers.
    options.secondsPerLine = 0;
    options.lineBurst = 1 << 30;
    bench_support::LoopbackService<platform::chat::ChatServer> service(options);
    // Every way out after this point calls it. The service stops first, and the router is unset
    // before quiet, a local, goes out of scope.
    auto finish = [&] {
        service.Stop();
        platform::Log::SetRouter(nullptr);
    };
    if (!service.Listening()) {
        state.SkipWithError("the service cannot listen");
        finish();
        return;
    }

    std::vector<uint8_t> buffer;
    std::vector<Member> members(channels * kSubscribers);
    service.Connect(members);
    auto drainUntil = [&](auto done) { return DrainUntil(members, done); };
    bool ready = drainUntil([&] { return All(members, &Member::up); });
    // Once a stage fails, ready stays false and the later loops and waits are skipped. The token
    // is signed with the same secret as the service's options and is valid for an hour, for the
    // same user name that the message gives.
    for (size_t i = 0; ready && i < members.size(); ++i)
        members[i].Send({{"op", "hello"},
                         {"app", "bench"},
                         {"ver", "1.0"},
                         {"region", "asia"},
                         {"user", "u" + std::to_string(i)},
                         {"token", platform::IssueServiceToken("bench", "u" + std::to_string(i),
                                                               platform::UnixSeconds() + 3600)}},
                        buffer);
    ready = ready && drainUntil([&] { return All(members, &Member::welcomed); });
    for (size_t i = 0; ready && i < members.size(); ++i)
        members[i].Send({{"op", "subscribe"}, {"channels", {"channel" + std::to_string(i / kSubscribers)}}},
                        buffer);
    ready = ready && drainUntil([&] { return All(members, &Member::subscribed); });
    if (!ready) {
        state.SkipWithError("the subscribers did not reach their channels");
        finish();
        return;
    }

    const std::string line = "Player: a chat line of an ordinary length, forty or so characters";
    double serverSeconds = 0;
    int64_t expected = 0;
    for (auto _ : state) {
        // Taken after the setup, so connecting and subscribing do not count towards the cost of a
        // line.
        double before = service.CpuSeconds();
        for (int n = 0; n < kLinesPerBurst; ++n)
            for (int c = 0; c < channels; ++c)
                members[c * kSubscribers].Send(
                    {{"op", "publish"}, {"channel", "channel" + std::to_string(c)}, {"msg", line}}, buffer);
        // Each member hears one publisher, so a burst adds 20 lines per member whatever the number
        // of channels; after three bursts each must hold 60. The publisher is a subscriber too and
        // waits for its own lines.
        expected += kLinesPerBurst;
        if (!drainUntil([&] {
                for (auto& m : members)
                    if (m.linesIn < expected) return false;
                return true;
            })) {
            state.SkipWithError("lines went missing");
            break;
        }
        serverSeconds += service.CpuSeconds() - before;
    }
    finish();
    // With 10 channels one iteration makes 20 * 10 * 20 = 4000 deliveries.
    const double deliveries =
        static_cast<double>(state.iterations()) * kLinesPerBurst * channels * kSubscribers;
    // Zero is reported when no CPU time was measured, which avoids a division by zero.
    state.counters["lines_per_core_second"] = serverSeconds > 0 ? deliveries / serverSeconds : 0;
    state.counters["server_cpu_us_per_line"] = deliveries > 0 ? serverSeconds * 1e6 / deliveries : 0;
}
BENCHMARK(BM_LinesToTwentySubscriberChannels)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
