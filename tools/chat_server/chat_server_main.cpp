// Runs the realtime chat service on a UDP port until interrupted.
//   chat_server [--host 127.0.0.1] [--port 5056]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/chat_server/ChatServerHost.h"
#include "tools/common/ServiceSecret.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;

bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    ChatServerHost::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::printf(
                "usage: chat_server [--host HOST] [--port PORT]\n"
                "  --host HOST  address to answer on (default 127.0.0.1)\n"
                "  --port PORT  UDP port (default 5056; 0: any free port)\n"
                "The environment's SERVICE_TOKEN_SECRET checks the players' credentials (the game\n"
                "server's); without it every user id is refused.\n");
            return 0;
        }
        if (i + 1 >= argc || (flag != "--host" && flag != "--port")) {
            std::fprintf(stderr, "usage: chat_server [--host HOST] [--port PORT]\n");
            return 2;
        }
        if (flag == "--host") {
            options.host = argv[++i];
        } else if (!ParsePort(argv[++i], options.port)) {
            std::fprintf(stderr, "chat_server: --port needs a number from 0 to 65535\n");
            return 2;
        }
    }
    options.tokenSecret = ServiceSecretFromEnvironment();
    if (options.tokenSecret.empty())
        std::fprintf(stderr, "chat_server: %s is not set: every user id is refused\n",
                     kServiceSecretVariable);
    auto server = ChatServerHost::Start(options);
    if (!server) {
        std::fprintf(stderr, "chat_server: %s\n", server.error().c_str());
        return 1;
    }
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::printf("chat service on %s\n", (*server)->Address().c_str());
    std::fflush(stdout);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
