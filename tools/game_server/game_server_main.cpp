// The stand-in game server as a program of its own, for running the client on one machine.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/game_server/GameFunctions.h"
#include "tools/game_server/GameServer.h"

namespace {

void PrintUsage() {
    std::cout
        << "usage: game_server [--port N] [--host ADDRESS] [--archive FILE] [--tables DIR]\n"
           "  --port N        port to listen on (default 12326)\n"
           "  --host ADDRESS  address to listen on (default 127.0.0.1)\n"
           "  --archive FILE  the published master-data archive, whose MD5 \"GetClientDataMD5\" answers\n"
           "  --tables DIR    plain master-data tables: new players' starting inventory and the rules of\n"
           "                  upgrades, crafting, stages, tasks, lotteries and shops\n"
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
    GameServer::Options options;
    options.port = 12326;
    std::string archive;
    std::string tables;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        } else if (arg == "--port") {
            if (!ParsePort(next(), options.port)) {
                std::cerr << "game_server: --port needs a number from 1 to 65535\n";
                return 2;
            }
        } else if (arg == "--host") {
            options.host = next();
        } else if (arg == "--archive") {
            archive = next();
        } else if (arg == "--tables") {
            tables = next();
        } else {
            std::cerr << "game_server: unknown argument " << arg << "\n";
            PrintUsage();
            return 2;
        }
    }

    // Block the stop signals before any server thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    GameServer server(options);
    if (!server.Running()) return 1;
    if (auto registered = RegisterGameFunctions(server, tables); !registered) {
        std::cerr << "game_server: " << registered.error() << "\n";
        return 2;
    }
    if (!archive.empty()) server.WithWorld([&](GameWorld& world) { world.clientDataArchive = archive; });
    std::cout << "game server listening on " << server.Gateway() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
