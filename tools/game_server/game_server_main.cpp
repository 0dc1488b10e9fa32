// The stand-in game server as a program of its own, for running the client on one machine.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Flags.h"
#include "tools/common/ServiceSecret.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/GameServer.h"
#include "tools/game_server/StandAlone.h"

namespace {

const char* const kUsage =
    "usage: game_server [--port N] [--host ADDRESS] [--fixtures DIR] [--work DIR] [--archive FILE]\n"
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
    "With SERVICE_TOKEN_SECRET in the environment (the realtime and chat services' too), \"Login\"\n"
    "answers the credential those services take the player's UID with.\n"
    "Stops on SIGINT or SIGTERM.\n";

}  // namespace

// Exit codes tell the caller what happened: 2 for a fixtures folder without masterdata/, 1 when
// serving cannot begin, 0 after a stop signal. Flag parsing may end the program earlier with a
// code of its own.
int main(int argc, char** argv) {
    GameServer::Options options;
    options.port = 12326;
    StandAlone::Options serve;
    serve.fixtures = "tests/fixtures";
    std::error_code error;
    // The error_code overload does not throw. If the system names no temporary folder it gives an
    // empty path, and the work folder becomes plain "game_server-work" under the current
    // directory.
    serve.workFolder = std::filesystem::temp_directory_path(error) / "game_server-work";
    Flags flags("game_server", kUsage);
    // The values set above are the defaults, so they must be in place before parsing writes the
    // given flags over them.
    flags.Number("--port", options.port, 1, 65535);
    flags.Host("--host", options.host);
    flags.Path("--fixtures", serve.fixtures, Flags::Must::BeFolder);
    flags.Path("--work", serve.workFolder);
    flags.Path("--archive", serve.archive, Flags::Must::BeFile);
    flags.Path("--tables", serve.tables, Flags::Must::BeFolder);
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    // This also covers the default folder, which is relative and so depends on where the program
    // is started. A failed lookup counts as "no folder" instead of throwing.
    if (!std::filesystem::is_directory(serve.fixtures / "masterdata", error)) {
        std::cerr << "game_server: --fixtures names a folder without masterdata/: " << serve.fixtures.string()
                  << " (run from the source tree or pass --fixtures)\n";
        return 2;
    }

    // Block the stop signals before any server thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so this must precede the
    // server's constructor. A signal that arrives during start-up stays pending, and sigwait then
    // returns at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Construction leaves the port closed, which gives time to set the secret.
    options.listenAtOnce = false;
    GameServer server(options);
    serve.settings = options.settings;
    // The secret is in place before the first log-in can be answered.
    server.WithWorld(
        [](GameWorld& world) { world.Part<AccountWorld>().serviceSecret = ServiceSecretFromEnvironment(); });
    if (auto served = StandAlone::Serve(server, serve); !served) {
        std::cerr << "game_server: " << served.error() << "\n";
        return 1;
    }
    // std::endl flushes, so a program reading this output through a pipe sees both lines while the
    // server is still running.
    std::cout << "game server keeps its accounts in " << serve.workFolder.string() << std::endl;
    std::cout << "game server listening on " << server.Gateway() << std::endl;

    int received = 0;
    // The main thread sleeps here while the server works. Either signal ends the wait, and which
    // one came makes no difference.
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
