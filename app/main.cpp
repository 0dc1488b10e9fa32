// The client executable: makes the engine on the persistent data folder, registers the scenes, opens
// the boot scene and runs frames.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "game/fighters/avatar/AvatarController.h"
#include "game/services/BuiltInResources.h"
#include "game/services/SceneList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;
void OnSignal(int) { stopSignal = 1; }

std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "morvane-client";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "morvane-client";
    return std::filesystem::temp_directory_path() / "morvane-client";
}

void PrintHelp() {
    std::cout << "Usage: client [--data DIR] [--frames N]\n"
                 "  --data DIR   persistent data folder (default: $XDG_DATA_HOME/morvane-client)\n"
                 "  --frames N   stop after N frames (default: run until interrupted)\n"
                 "  --help       show this text\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path data = DefaultDataFolder();
    long maxFrames = -1;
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
            data = needValue("--data");
        } else if (arg == "--frames") {
            char* end = nullptr;
            const char* v = needValue("--frames");
            maxFrames = std::strtol(v, &end, 10);
            if (!end || *end || maxFrames < 0) {
                std::cerr << "--frames needs a whole number\n";
                return 2;
            }
        } else {
            std::cerr << "unknown flag " << arg << "\n";
            PrintHelp();
            return 2;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    platform::EngineOptions options;
    options.dataFolder = data;
    options.realTime = true;
    platform::Engine engine(options);
    platform::Log::Info("Client started, data folder " + data.string());
    RegisterBuiltInResources(engine);
    AvatarController::RegisterTemplateType(engine.Single<platform::TemplateComponents>());
    SceneList::RegisterScenes(engine.Scenes());
    engine.Scenes().LoadScene("0_Startup");

    const auto frameLength = std::chrono::microseconds(1000000 / 60);
    std::string shownScene;
    for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
        if (stopSignal || engine.QuitRequested()) break;
        auto started = std::chrono::steady_clock::now();
        engine.Step();
        if (std::string scene = engine.Scenes().ActiveSceneName(); scene != shownScene) {
            shownScene = scene;
            platform::Log::Info("Scene " + scene);
        }
        std::this_thread::sleep_until(started + frameLength);
    }
    engine.Scenes().SendApplicationQuit();
    platform::Log::Info("Client stopped after " + std::to_string(engine.GetTime().FrameCount()) + " frames");
    return 0;
}
