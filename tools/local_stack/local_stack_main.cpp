// The client's outside world on one machine in one program: the stand-in game server (port 12326 unless
// told otherwise, where the client's preset looks), the content server with the fixture master data
// and asset packs, the realtime multiplayer service (UDP port 5055 unless told otherwise) and the chat
// service (UDP port 5056 unless told otherwise); the client information names the ports in use. Runs
// until SIGINT or SIGTERM.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/core/Files.h"
#include "platform/core/Flags.h"
#include "tools/local_stack/LocalStack.h"

namespace {

const char* const kUsage =
    "usage: local_stack [--port N] [--realtime-port N] [--chat-port N] [--host ADDRESS] [--fixtures DIR] [--work DIR]\n"
    "  --port N           the game server's port (default 12326)\n"
    "  --realtime-port N  the realtime service's UDP port (default 5055; 0: any free port, printed);\n"
    "                     the client information names the port in use\n"
    "  --chat-port N      the chat service's UDP port (default 5056; 0: any free port, printed);\n"
    "                     the client information names the port in use\n"
    "  --host ADDRESS     address the servers answer on (default 127.0.0.1)\n"
    "  --fixtures DIR     holds masterdata/ and packs/ (default tests/fixtures)\n"
    "  --work DIR         where the built archive and packs go and the accounts are kept across\n"
    "                     restarts (default: local_stack-work in the system's temporary folder)\n"
    "Stops on SIGINT or SIGTERM.\n";

}  // namespace

int main(int argc, char** argv) {
    LocalStack::Options options;
    options.gameServerPort = 12326;
    options.realtimePort = 5055;
    options.chatPort = 5056;
    options.fixtures = "tests/fixtures";
    std::filesystem::path work;
    Flags flags("local_stack", kUsage);
    flags.Number("--port", options.gameServerPort, 1, 65535);
    flags.Number("--realtime-port", options.realtimePort, 0, 65535);
    flags.Number("--chat-port", options.chatPort, 0, 65535);
    flags.Host("--host", options.host);
    flags.Path("--fixtures", options.fixtures, Flags::Must::BeFolder);
    flags.Path("--work", work);
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    if (!platform::files::IsFolder(options.fixtures / "masterdata")) {
        std::cerr << "local_stack: --fixtures names a folder without masterdata/: " << options.fixtures.string()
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
