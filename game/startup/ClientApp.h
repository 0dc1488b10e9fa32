#pragma once
// One run of the client: makes the engine on the persistent data folder, registers the built-in resources
// and the scenes, opens the boot scene and runs frames, reporting every box and screen change as text.
// The executable runs it in real time; a test runs the same road in virtual time.
//
//   ClientAppOptions options;
//   options.dataFolder = device;
//   options.autoLogin = true;
//   options.stopAtScene = "1_Download";
//   ClientApp app(options);
//   int code = app.Run();
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/startup/ScreenReport.h"

namespace platform {
class Engine;
}

struct ClientAppOptions {
    std::filesystem::path dataFolder;
    // Wall-clock frames at 60 a second; otherwise virtual frames of 1/60 s with a short real pause
    // between them, so that peers on other threads can answer.
    bool realTime = true;
    double virtualFramePauseSeconds = 0.001;
    // Stop after this many frames; below 0, no limit.
    long maxFrames = -1;
    // Stop at the end of the first frame in which this scene is the active one.
    std::string stopAtScene;
    // Ticks and accepts the terms dialog and presses the log-in button, for a scripted run; it also
    // answers every box that has a single button (a failure's retry goes on as the box says).
    bool autoLogin = false;
    // With a scene to stop at: a run that has shown no new scene for this long (seconds of the engine's
    // unscaled clock) gives up; 0 never does.
    double giveUpAfterSeconds = 0;
    // Where the last box's text goes when the run gives up; standard error when empty.
    ScreenReport::Output errorOutput;
    // The device's unique identifier; "" takes one made from the machine and the data folder.
    std::string deviceID;
    // The screen in pixels.
    int screenWidth = 1280;
    int screenHeight = 720;
    bool logToStderr = true;
    // The seed of the engine's shared generator; without one it is seeded from the clock.
    std::optional<uint32_t> randomSeed;
    // The text view's lines; standard output when empty.
    ScreenReport::Output output;
    // Asked before every frame; true ends the run (an interrupt).
    std::function<bool()> stopRequested;
};

class ClientApp {
public:
    // Exit codes of Run.
    static constexpr int kFinished = 0;
    // The frame limit ran out before the scene to stop at was reached.
    static constexpr int kSceneNotReached = 1;
    // No new scene for giveUpAfterSeconds: the run cannot go on.
    static constexpr int kGaveUp = 3;
    // What a scripted run with a scene to stop at waits for a new scene, unless told otherwise.
    static constexpr double kDefaultGiveUpSeconds = 120;

    explicit ClientApp(ClientAppOptions options);
    ~ClientApp();
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    int Run();
    // One frame as Run plays it (the engine, the text view, the scripted answers), with the engine
    // current: a test that runs several clients side by side steps each in turn. False once the client
    // asked to quit.
    bool Frame();

    platform::Engine& GetEngine() { return *engine_; }
    // "" for one of the client's scenes; otherwise why it is refused, naming every scene.
    static std::string CheckStopAtScene(const std::string& scene);
    // The identifier used when none is given: stable for one machine and one data folder.
    static std::string DefaultDeviceID(const std::filesystem::path& dataFolder);

private:
    class AutoPilot;

    ClientAppOptions options_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<ScreenReport> report_;
    std::unique_ptr<AutoPilot> pilot_;
};
