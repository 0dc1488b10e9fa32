// The client executable: runs the client on the persistent data folder, printing every message box and
// every change of the screen on standard output (the log goes to standard error).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "game/startup/ClientApp.h"
#include "platform/core/Flags.h"

namespace {

// Turns the command line into a ClientAppOptions, runs ClientApp with it and returns the result of
// Run as the exit code. Defaults go into the options first and Flags is bound to those same
// fields, so an option that is not given keeps its default. SIGINT and SIGTERM set this flag,
// which the client reads through stopRequested, so an interrupt asks for a stop instead of killing
// the process.
volatile std::sig_atomic_t stopSignal = 0;
// Does no more than store to a volatile sig_atomic_t: a signal can interrupt the program at any
// point, where allocating or logging would not be allowed.
void OnSignal(int) {
    stopSignal = 1;
}

// A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
// result is /home/u/.local/share/morvane-client; with neither, the folder goes under the system's
// temporary one.
std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "morvane-client";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "morvane-client";
    return std::filesystem::temp_directory_path() / "morvane-client";
}

std::string Usage() {
    return "usage: client [--data DIR] [--frames N] [--auto-login] [--stop-at SCENE] [--give-up-after S]\n"
           "              [--device-id ID] [--quiet-log] [--help]\n"
           "  --data DIR       persistent data folder (default: " +
           DefaultDataFolder().string() +
           ")\n"
           "  --frames N       stop after N frames (default: run until interrupted)\n"
           "  --auto-login     accept the terms dialog, press the log-in button, answer yes to a new\n"
           "                   account, make the character and press every box's only button\n"
           "  --stop-at SCENE  stop once SCENE (e.g. 1_Download) is shown; exit code 1 when the\n"
           "                   frame limit ends the run first\n"
           "  --give-up-after S  with --stop-at: stop with exit code 3, and the last box's text on\n"
           "                   standard error, when no new scene was shown for S seconds (default 120;\n"
           "                   0: never)\n"
           "  --device-id ID   the device's identifier (default: made from the machine and DIR)\n"
           "  --quiet-log      no log lines on standard error\n"
           "  --help           show this text\n";
}

}  // namespace

int main(int argc, char** argv) {
    ClientAppOptions options;
    options.dataFolder = DefaultDataFolder();
    options.giveUpAfterSeconds = ClientApp::kDefaultGiveUpSeconds;
    bool quietLog = false;
    Flags flags("client", Usage());
    flags.Path("--data", options.dataFolder);
    flags.Number("--frames", options.maxFrames, 0, std::numeric_limits<long>::max());
    flags.Switch("--auto-login", options.autoLogin);
    flags.Text("--stop-at", options.stopAtScene, [](const std::string& scene) { return ClientApp::CheckStopAtScene(scene); });
    flags.Decimal("--give-up-after", options.giveUpAfterSeconds, 0, 1e9);
    flags.Text("--device-id", options.deviceID);
    flags.Switch("--quiet-log", quietLog);
    // A filled result is an exit code: the process ends here, before the signal handlers are set
    // and the client is built.
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    if (quietLog) options.logToStderr = false;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    options.stopRequested = [] { return stopSignal != 0; };

    ClientApp app(options);
    return app.Run();
}
