// The client executable: runs the client on the persistent data folder, printing every message box and
// every change of the screen on standard output (the log goes to standard error).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "game/startup/ClientApp.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;
void OnSignal(int) {
    stopSignal = 1;
}

std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "morvane-client";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "morvane-client";
    return std::filesystem::temp_directory_path() / "morvane-client";
}

void PrintHelp() {
    std::cout << "Usage: client [--data DIR] [--frames N] [--auto-login] [--stop-at SCENE] [--give-up-after S]\n"
                 "              [--device-id ID] [--quiet-log] [--help]\n"
                 "  --data DIR       persistent data folder (default: "
              << DefaultDataFolder().string()
              << ")\n"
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
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto needValue = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << name << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--data") {
            options.dataFolder = needValue("--data");
        } else if (arg == "--frames") {
            char* end = nullptr;
            const char* v = needValue("--frames");
            options.maxFrames = std::strtol(v, &end, 10);
            if (!end || *end || options.maxFrames < 0) {
                std::cerr << "--frames needs a whole number\n";
                return 2;
            }
        } else if (arg == "--auto-login") {
            options.autoLogin = true;
        } else if (arg == "--stop-at") {
            options.stopAtScene = needValue("--stop-at");
        } else if (arg == "--give-up-after") {
            char* end = nullptr;
            const char* v = needValue("--give-up-after");
            options.giveUpAfterSeconds = std::strtod(v, &end);
            if (!end || *end || end == v || !(options.giveUpAfterSeconds >= 0)) {
                std::cerr << "--give-up-after needs a number of seconds, 0 or more\n";
                return 2;
            }
        } else if (arg == "--device-id") {
            options.deviceID = needValue("--device-id");
        } else if (arg == "--quiet-log") {
            options.logToStderr = false;
        } else {
            std::cerr << "unknown flag " << arg << "\n";
            PrintHelp();
            return 2;
        }
    }

    if (!options.stopAtScene.empty()) {
        if (std::string refused = ClientApp::CheckStopAtScene(options.stopAtScene); !refused.empty()) {
            std::cerr << "--stop-at: " << refused << "\n";
            return 2;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    options.stopRequested = [] { return stopSignal != 0; };

    ClientApp app(options);
    return app.Run();
}
