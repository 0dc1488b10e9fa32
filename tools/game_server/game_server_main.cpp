// The stand-in game server as a program of its own, for running the client on one machine.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "tools/game_server/GameServer.h"
#include "tools/game_server/StandAlone.h"

namespace {

void PrintUsage() {
    std::cout
        << "usage: game_server [--port N] [--host ADDRESS] [--fixtures DIR] [--work DIR] [--archive FILE]\n"
           "                   [--tables DIR]\n"
           "  --port N        port to listen on (default 12326)\n"
           "  --host ADDRESS  address to listen on (default 127.0.0.1)\n"
           "  --fixtures DIR  holds masterdata/ (default tests/fixtures)\n"
           "  --work DIR      where the accounts are kept across restarts, and the archive built\n"
           "                  (default: game_server-work in the system's temporary folder)\n"
           "  --archive FILE  the published master-data archive, whose MD5 \"GetClientDataMD5\" answers\n"
           "                  (default: built from the fixture tables into the work folder)\n"
           "  --tables DIR    plain master-data tables: new players' starting inventory and the rules of\n"
           "                  upgrades, crafting, stages, tasks, lotteries and shops (default: the fixture\n"
           "                  tables)\n"
           "It serves no content (archive, packs, pictures): run local_stack to run the client.\n"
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
    StandAlone::Options serve;
    serve.fixtures = "tests/fixtures";
    std::error_code error;
    serve.workFolder = std::filesystem::temp_directory_path(error) / "game_server-work";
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
        } else if (arg == "--fixtures") {
            serve.fixtures = next();
        } else if (arg == "--work") {
            serve.workFolder = next();
        } else if (arg == "--archive") {
            serve.archive = next();
        } else if (arg == "--tables") {
            serve.tables = next();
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
    serve.settings = options.settings;
    if (auto served = StandAlone::Serve(server, serve); !served) {
        std::cerr << "game_server: " << served.error() << "\n";
        return 2;
    }
    std::cout << "game server keeps its accounts in " << serve.workFolder.string() << std::endl;
    std::cout << "game server listening on " << server.Gateway() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
