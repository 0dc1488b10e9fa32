// The client's outside world on one machine in one program: the stand-in game server (port 12326 unless
// told otherwise, where the client's preset looks), the content server with the fixture master data
// and asset packs, the realtime multiplayer service (UDP port 5055, where the client looks by
// default) and the chat service (UDP port 5056, likewise). Runs until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Files.h"
#include "tools/local_stack/LocalStack.h"

namespace {

void PrintUsage() {
    std::cout << "usage: local_stack [--port N] [--chat-port N] [--host ADDRESS] [--fixtures DIR] [--work DIR]\n"
                 "  --port N        the game server's port (default 12326)\n"
                 "  --host ADDRESS  address both servers answer on (default 127.0.0.1)\n"
                 "  --fixtures DIR  holds masterdata/ and packs/ (default tests/fixtures)\n"
                 "  --chat-port N   the chat service's UDP port (default 5056; 0: any free port)\n"
                 "  --work DIR      where the built archive and packs go and the accounts are kept across\n"
                 "                  restarts (default: local_stack-work in the system's temporary folder)\n"
                 "Stops on SIGINT or SIGTERM.\n";
}

bool ParsePort(const std::string& text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    LocalStack::Options options;
    options.gameServerPort = 12326;
    options.realtimePort = 5055;
    options.chatPort = 5056;
    options.fixtures = "tests/fixtures";
    std::filesystem::path work;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        } else if (arg == "--port") {
            if (!ParsePort(next(), options.gameServerPort)) {
                std::cerr << "local_stack: --port needs a number from 1 to 65535\n";
                return 2;
            }
        } else if (arg == "--chat-port") {
            std::string text = next();
            if (text == "0")
                options.chatPort = 0;
            else if (!ParsePort(text, options.chatPort)) {
                std::cerr << "local_stack: --chat-port needs a number from 0 to 65535\n";
                return 2;
            }
        } else if (arg == "--host") {
            options.host = next();
        } else if (arg == "--fixtures") {
            options.fixtures = next();
        } else if (arg == "--work") {
            work = next();
        } else {
            std::cerr << "local_stack: unknown argument " << arg << "\n";
            PrintUsage();
            return 2;
        }
    }
    if (!platform::files::IsFolder(options.fixtures / "masterdata")) {
        std::cerr << "local_stack: no " << (options.fixtures / "masterdata").string()
                  << " (run from the source tree or pass --fixtures)\n";
        return 2;
    }
    if (work.empty()) {
        std::error_code error;
        work = std::filesystem::temp_directory_path(error) / "local_stack-work";
    }
    options.workFolder = work;

    // Block the stop signals before any server thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    int status = 0;
    {
        auto stack = LocalStack::Start(options);
        if (!stack) {
            std::cerr << "local_stack: " << stack.error() << "\n";
            status = 1;
        } else {
            std::cout << "game server listening on " << (*stack)->Game().Gateway() << " (accounts kept in "
                      << work.string() << ")\n"
                      << "content server at " << (*stack)->Content().FileUrl() << " (files in "
                      << (*stack)->Content().Files().Root().string() << ")\n"
                      << "realtime service on " << (*stack)->RealtimeAddress() << "\n"
                      << "chat service on " << (*stack)->ChatAddress() << std::endl;
            int received = 0;
            sigwait(&stopSignals, &received);
            (*stack)->Game().Stop();
            (*stack)->Realtime().Stop();
            (*stack)->Chat().Stop();
        }
    }
    return status;
}
