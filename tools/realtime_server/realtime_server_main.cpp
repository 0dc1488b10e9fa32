// Runs the realtime multiplayer service on a UDP port until interrupted.
//   realtime_server [--host 127.0.0.1] [--port 5055]
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/Flags.h"
#include "tools/common/ServiceSecret.h"
#include "tools/realtime_server/RealtimeServer.h"

namespace {
// This is the one object the signal handlers touch; volatile sig_atomic_t is the type that a
// handler may portably write and the main loop read.
volatile std::sig_atomic_t stopRequested = 0;
}

int main(int argc, char** argv) {
    RealtimeServer::Options options;
    Flags flags("realtime_server",
                "usage: realtime_server [--host HOST] [--port PORT]\n"
                "  --host HOST  address to listen on (default 127.0.0.1)\n"
                "  --port PORT  UDP port to listen on (default 5055; 0: any free port, printed)\n"
                "The environment's SERVICE_TOKEN_SECRET checks the players' credentials (the game\n"
                "server's); without it only peers without a user id are taken.\n"
                "Stops on SIGINT or SIGTERM.\n");
    flags.Host("--host", options.host);
    flags.Number("--port", options.port, 0, 65535);
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    options.tokenSecret = ServiceSecretFromEnvironment();
    // A missing secret is reported but does not stop the start.
    if (options.tokenSecret.empty())
        std::fprintf(stderr, "realtime_server: %s is not set: user ids are refused\n",
                     kServiceSecretVariable);
    auto server = RealtimeServer::Start(options);
    if (!server) {
        std::fprintf(stderr, "realtime_server: %s\n", server.error().c_str());
        return 1;
    }
    // The handlers go in after Start has succeeded, so a signal during startup still has its
    // earlier disposition. They just set the flag, since joining a thread or printing is not
    // allowed in a handler.
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::printf("realtime service on %s\n", (*server)->Address().c_str());
    // When stdout is a pipe it is usually fully buffered, so without the flush a parent process
    // waiting for the address would not see it while the server runs.
    std::fflush(stdout);
    // The service runs on its own thread, so this one just polls the flag and notices a signal
    // within about 100 ms.
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Returning destroys server, whose destructor stops and joins the service thread.
    return 0;
}
