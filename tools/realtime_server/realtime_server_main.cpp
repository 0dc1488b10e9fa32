// Runs the realtime multiplayer service on a UDP port until interrupted.
//   realtime_server [--host 127.0.0.1] [--port 5055]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/realtime_server/RealtimeServer.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
}

int main(int argc, char** argv) {
    RealtimeServer::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--host") {
            options.host = argv[i + 1];
        } else if (flag == "--port") {
            options.port = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: realtime_server [--host HOST] [--port PORT]\n");
            return 2;
        }
    }
    auto server = RealtimeServer::Start(options);
    if (!server) {
        std::fprintf(stderr, "realtime_server: %s\n", server.error().c_str());
        return 1;
    }
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::printf("realtime service on %s\n", (*server)->Address().c_str());
    std::fflush(stdout);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
