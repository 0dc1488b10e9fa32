// Runs the realtime chat service on a UDP port until interrupted.
//   chat_server [--host 127.0.0.1] [--port 5056]
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/Flags.h"
#include "tools/chat_server/ChatServerHost.h"
#include "tools/common/ServiceSecret.h"

namespace {
// A signal handler may portably write only to such a type; volatile makes the loop in main read it
// afresh each time.
volatile std::sig_atomic_t stopRequested = 0;
}  // namespace

int main(int argc, char** argv) {
    ChatServerHost::Options options;
    Flags flags("chat_server",
                "usage: chat_server [--host HOST] [--port PORT]\n"
                "  --host HOST  address to answer on (default 127.0.0.1)\n"
                "  --port PORT  UDP port (default 5056; 0: any free port)\n"
                "The environment's SERVICE_TOKEN_SECRET checks the players' credentials (the game\n"
                "server's); without it every user id is refused.\n"
                "Stops on SIGINT or SIGTERM.\n");
    flags.Host("--host", options.host);
    flags.Number("--port", options.port, 0, 65535);
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    options.tokenSecret = ServiceSecretFromEnvironment();
    // A missing secret is a warning, not an error: the service still starts.
    if (options.tokenSecret.empty())
        std::fprintf(stderr, "chat_server: %s is not set: every user id is refused\n",
                     kServiceSecretVariable);
    auto server = ChatServerHost::Start(options);
    if (!server) {
        std::fprintf(stderr, "chat_server: %s\n", server.error().c_str());
        return 1;
    }
    // Installed after the start, so a signal that comes earlier still has its default effect and
    // ends the process.
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::printf("chat service on %s\n", (*server)->Address().c_str());
    // Stdout is fully buffered when piped, so without the flush a waiting parent process would not
    // see the address.
    std::fflush(stdout);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Leaving main destroys the host, which stops and joins its thread; a signal is noticed within
    // about 100 ms.
    return 0;
}
