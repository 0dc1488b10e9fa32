/*
 * Builds an engine for one client run, registers its content, opens the boot scene and plays
 * frames until a stop condition holds. In each frame the engine steps first, then the report
 * prints what changed, then the optional pilot looks at the resulting screen and queues a tap for
 * the next step. The pilot chooses its target afresh from the scene after each frame and remembers
 * only paths, counters and a pending release. Run turns the way the loop ended into an exit code.
 */
#include "game/startup/ClientApp.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>

#include "game/fighters/FighterTemplateTypes.h"
#include "game/lobby/avatar/AvatarMode.h"
#include "game/lobby/story/EventMode.h"
#include "game/server/DeEncode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/BuiltInResources.h"
#include "game/services/SceneList.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/DownloadMode.h"
#include "game/startup/InitialMode.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIScreenDump.h"
#include "platform/ui/UISystem.h"

namespace {

// Used both as the engine's fixed step and as the wall-clock frame length, so virtual and
// real-time runs advance alike.
constexpr double kFrameSeconds = 1.0 / 60.0;
// A control is tapped once it has stood still this long (pop-in animations end well before).
constexpr double kSettleSeconds = 0.5;
// A log-in that keeps failing is not pressed for ever.
constexpr int kMaxLoginPresses = 3;

std::string FormatSeconds(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) text.pop_back();
    return text;
}

}  // namespace

// Answers the terms dialog, presses the log-in button and, for a new player, names a character, sends it
// and closes the success box, as a finger would: a press and a release queued for the UI camera over two
// frames, at a control that nothing covers.
class ClientApp::AutoPilot {
public:
    AutoPilot(platform::Engine& engine, ScreenReport::Output output)
        : engine_(engine), driver_(engine), output_(std::move(output)) {}

    // Does at most one thing per frame: finish a tap, start or go on waiting for a control, or
    // press it. It must run after the engine's step, with the engine current.
    void AfterFrame() {
        // A pending release goes before a new target is looked for, so a press is always followed
        // by its release at the same point, even if the press closed the window.
        if (release_) {
            platform::WidgetCamera::QueueRelease(*release_);
            release_.reset();
            return;
        }
        std::string target = NextTarget();
        platform::SceneObject* control = target.empty() ? nullptr : driver_.Find(target);
        const double now = engine_.GetTime().GameTime();
        // A new target, or one that is not on the screen, starts the wait again. The time is game
        // time, so half a second is about 30 virtual frames however fast they run.
        if (!control || target != waitingFor_) {
            waitingFor_ = control ? target : "";
            since_ = now;
            return;
        }
        if (now - since_ < kSettleSeconds) return;
        std::optional<platform::Vector2> point = driver_.ScreenPointOf(*control);
        // The point must hit the control itself. While something covers it the pilot tries again
        // next frame without losing the time already waited.
        if (!point || driver_.HitAt(*point) != control) return;
        platform::WidgetCamera::QueuePress(*point);
        release_ = point;
        // Forgetting the target makes a second tap on the same control wait for the full settling
        // time again.
        waitingFor_.clear();
        // The counters below move on a tap really made, not when a target is merely proposed.
        // `target` is never empty here, so a button path that is still unset cannot match it.
        if (target == InitialMode::kLoginButtonPath) ++loginPresses_;
        if (choiceStep_ < std::size(kCharacterChoices) && target == kCharacterChoices[choiceStep_]) ++choiceStep_;
        if (target == AvatarMode::kCreateButtonPath) {
            ++createPresses_;
            awaitingCreated_ = true;
        }
        // Closing the box ends the wait for an answer. If it reported a failure, the creation
        // window is looked at again and its button may be pressed up to the limit.
        if (target == createdBoxButton_) awaitingCreated_ = false;
        if (target == newAccountButton_) ++newAccountPresses_;
        if (target == onlyButton_) onlyButton_.clear();
        if (output_) output_("tap " + control->Name());
    }

private:
    // The order is the priority. Open windows and boxes come before the log-in button, and the
    // new-account question comes before the single-button rule. A helper that returns "" lets the
    // next one decide.
    std::string NextTarget() {
        if (std::string creating = CharacterTarget(); !creating.empty()) return creating;
        if (std::string yes = NewAccountTarget(); !yes.empty()) return yes;
        if (driver_.Find("UI Root/UserTreaty/Main")) {
            const bool ticked = driver_.Find("UI Root/UserTreaty/Main/Checked") != nullptr;
            return ticked ? InitialMode::kTreatyOkPath : InitialMode::kTreatyCheckBoxPath;
        }
        if (std::string only = OnlyButtonTarget(); !only.empty()) return only;
        if (loginPresses_ < kMaxLoginPresses && driver_.Find(InitialMode::kLoginButtonPath))
            return InitialMode::kLoginButtonPath;
        return "";
    }

    // A box with a single button (a failure with its retry, a notice to close): pressed, so that the
    // road goes on the way the box says.
    std::string OnlyButtonTarget() {
        // Takes the first active box that shows exactly one button. A box with both Yes and No
        // counts two and is passed over, because nothing here tells which answer is right.
        for (MsgBoxPanel* box : platform::Scenes().FindAllOfType<MsgBoxPanel>()) {
            if (!box->Object().ActiveInHierarchy()) continue;
            platform::SceneObject* only = nullptr;
            int shown = 0;
            for (platform::SceneObject* button : {box->YesButton.Get(), box->NoButton.Get(), box->CancelButton.Get()})
                if (button && button->ActiveInHierarchy()) {
                    only = button;
                    ++shown;
                }
            if (shown != 1) continue;
            // The path is kept instead of the pointer, because the box may be gone by the next
            // frame; AfterFrame finds the control again by its path.
            onlyButton_ = platform::UIScreenDump::PathOf(*only);
            return onlyButton_;
        }
        return "";
    }

    // The character-creation window: a name typed once, then its button; then the button of the box that
    // answers.
    std::string CharacterTarget() {
        // After the create button was tapped the form is left alone until the answering box has
        // been closed, which keeps the character from being sent twice.
        if (awaitingCreated_) {
            DownloadMode* mode = platform::Scenes().FindAnyOfType<DownloadMode>();
            MsgBoxPanel* box = mode ? mode->msgBoxPanel.Get() : nullptr;
            if (!box || !box->Object().ActiveInHierarchy()) return "";
            // The success box, or a failure's: closing a failure's lets the button be pressed again.
            platform::SceneObject* close = box->CancelButton.Get();
            if (!close || !close->ActiveInHierarchy()) return "";
            createdBoxButton_ = platform::UIScreenDump::PathOf(*close);
            return createdBoxButton_;
        }
        platform::SceneObject* field = driver_.Find(AvatarMode::kNameInputPath);
        if (!field || createPresses_ >= kMaxLoginPresses) return "";
        // A look of its own first, as a player would choose it.
        if (choiceStep_ < std::size(kCharacterChoices)) return kCharacterChoices[choiceStep_];
        // This runs again every frame while the button settles. The name is entered only into an
        // empty field, so it is typed and reported once.
        if (auto* input = field->GetComponent<platform::TextInput>(); input && input->Value().empty()) {
            input->SetValue(kCharacterName);
            if (output_) output_("type " + field->Name() + " " + kCharacterName);
        }
        return AvatarMode::kCreateButtonPath;
    }

    // After "unknown account" (the stand-ins were started afresh, say) the title asks whether to make a
    // new account: yes, so that a scripted run goes on.
    std::string NewAccountTarget() {
        if (newAccountPresses_ >= kMaxLoginPresses) return "";
        InitialMode* mode = platform::Scenes().FindAnyOfType<InitialMode>();
        MsgBoxPanel* box = mode ? mode->msgBoxPanel.Get() : nullptr;
        if (!box || !box->Object().ActiveInHierarchy() || !box->Message) return "";
        // The end of the message tells this question from other boxes of the same scene, which
        // must not be answered with yes.
        if (!box->Message->Text().ends_with(InitialMode::kAskNewAccount)) return "";
        platform::SceneObject* yes = box->YesButton.Get();
        if (!yes || !yes->ActiveInHierarchy()) return "";
        newAccountButton_ = platform::UIScreenDump::PathOf(*yes);
        return newAccountButton_;
    }

    static constexpr const char* kCharacterName = "旅人";
    // The boy, his next face, and the second weapon.
    static constexpr const char* kCharacterChoices[] = {"UI Root/AvatarMode/BoyButton", "UI Root/AvatarMode/FaceButton",
                                                        "UI Root/AvatarMode/1100006"};

    platform::Engine& engine_;
    platform::UIDriver driver_;
    ScreenReport::Output output_;
    // Holds the point of a press whose release is still to come; empty between taps.
    std::optional<platform::Vector2> release_;
    std::string waitingFor_;
    double since_ = 0;
    int loginPresses_ = 0;
    int createPresses_ = 0;
    // Index of the next look to tap; once it equals the number of choices the name and the create
    // button follow.
    size_t choiceStep_ = 0;
    int newAccountPresses_ = 0;
    std::string newAccountButton_;
    std::string onlyButton_;
    // The character was sent: the next box to close is its success box.
    bool awaitingCreated_ = false;
    std::string createdBoxButton_;
};

// The comparison is exact, including upper and lower case. A refusal lists the names joined by ",
// " in the order of the scene list.
std::string ClientApp::CheckStopAtScene(const std::string& scene) {
    const std::vector<std::string>& names = SceneList::Names();
    if (std::find(names.begin(), names.end(), scene) != names.end()) return "";
    std::string known;
    for (const std::string& name : names)
        known += (known.empty() ? "" : ", ") + name;
    return "unknown scene " + scene + "; the scenes are " + known;
}

// Tries the two machine files in turn, then the host name. If none gives a text, only the data
// folder tells one identifier from another.
std::string ClientApp::DefaultDeviceID(const std::filesystem::path& dataFolder) {
    std::string machine;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        auto text = platform::files::ReadText(file);
        if (text && !text->empty()) {
            machine = *text;
            break;
        }
    }
    if (machine.empty()) {
        // One byte less than the buffer is offered, so the zeroed last byte ends the string even
        // if the host name was cut.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) machine = host;
    }
    std::error_code error;
    // The absolute path gives the same identifier for a relative and a full spelling of one
    // folder. If it cannot be formed, the path is hashed as it was given.
    std::filesystem::path folder = std::filesystem::absolute(dataFolder, error);
    return DeEncode::GetMd5Hash(machine + "|" + (error ? dataFolder : folder).generic_string());
}

ClientApp::ClientApp(ClientAppOptions options) : options_(std::move(options)) {
    // Filled in before the report and the pilot are made, since both are handed this function.
    if (!options_.output) options_.output = [](const std::string& line) { std::cout << line << std::endl; };
    platform::EngineOptions engineOptions;
    engineOptions.dataFolder = options_.dataFolder;
    engineOptions.realTime = options_.realTime;
    engineOptions.fixedStep = kFrameSeconds;
    engineOptions.logToStderr = options_.logToStderr;
    // Every start draws its own "Guest" number and query values.
    engineOptions.randomSeed =
        options_.randomSeed ? *options_.randomSeed : platform::RandomGenerator::ClockSeed();
    engine_ = std::make_unique<platform::Engine>(engineOptions);
    platform::Engine& engine = *engine_;
    engine.Device().uniqueIdentifier =
        options_.deviceID.empty() ? DefaultDeviceID(options_.dataFolder) : options_.deviceID;
    engine.Single<platform::Screen>().SetResolution(options_.screenWidth, options_.screenHeight);
    platform::UISystem::Get().SetScreenSize(
        {static_cast<float>(options_.screenWidth), static_cast<float>(options_.screenHeight)});

    // Scenes and template types are registered before the boot scene is asked for at the end,
    // because loading it may need them.
    RegisterBuiltInResources(engine);
    RegisterFighterTemplateTypes(engine.Single<platform::TemplateComponents>());
    EventMode::RegisterTemplateType(engine.Single<platform::TemplateComponents>());
    RegisterScreenTemplateTypes(engine.Single<platform::TemplateComponents>());
    SceneList::RegisterScenes(engine.Scenes());
    report_ = std::make_unique<ScreenReport>(engine, options_.output);
    if (options_.autoLogin) pilot_ = std::make_unique<AutoPilot>(engine, options_.output);
    platform::Log::Info("Client started, data folder " + options_.dataFolder.string());
    engine.Scenes().LoadScene("0_Startup");
}

// The report and the pilot were built on the engine and go first. The members' own order would do
// the same, but only inside this body is the engine current while they are destroyed.
ClientApp::~ClientApp() {
    if (!engine_) return;
    platform::Engine::Scope scope(*engine_);
    pilot_.reset();
    report_.reset();
}

// The report comes before the pilot, so a scene or box line stands ahead of the tap that answers
// it. The tap takes effect in a later step.
bool ClientApp::Frame() {
    platform::Engine::Scope scope(*engine_);
    engine_->Step();
    report_->AfterFrame();
    if (pilot_) pilot_->AfterFrame();
    return !engine_->QuitRequested();
}

int ClientApp::Run() {
    platform::Engine& engine = *engine_;
    platform::Engine::Scope scope(engine);
    bool reached = false;
    bool gaveUp = false;
    const bool mayGiveUp = !options_.stopAtScene.empty() && options_.giveUpAfterSeconds > 0;
    // No active scene counts as 0, so -1 makes the first frame record a start time instead of
    // comparing with none.
    int sceneId = -1;
    double sceneShownAt = 0;
    const auto frameLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kFrameSeconds));
    const auto pause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options_.virtualFramePauseSeconds));
    // A limit of 0 plays no frame, though the quit message below is still sent. Interrupts and
    // quit requests are looked at between frames, never in the middle of one.
    for (long frame = 0; options_.maxFrames < 0 || frame < options_.maxFrames; ++frame) {
        if ((options_.stopRequested && options_.stopRequested()) || engine.QuitRequested()) break;
        // Taken before the frame, so its work counts towards the 1/60 s. A slow frame is followed
        // by no sleep, and the next starts from its own time without catching up.
        const auto started = std::chrono::steady_clock::now();
        Frame();
        // Comes before the give-up check, so a scene reached in the very frame where time runs out
        // counts as reached.
        if (!options_.stopAtScene.empty() && engine.Scenes().ActiveSceneName() == options_.stopAtScene) {
            reached = true;
            break;
        }
        if (mayGiveUp) {
            const platform::Scene* active = engine.Scenes().GetActiveScene();
            const int id = active ? active->Id() : 0;
            const double now = engine.GetTime().RealtimeSinceStartup();
            // Only another active scene restarts the clock; boxes and taps do not. With 30 seconds
            // allowed and a scene first seen at 4.0, the run gives up at the first frame at or
            // after 34.0.
            if (id != sceneId) {
                sceneId = id;
                sceneShownAt = now;
            } else if (now - sceneShownAt >= options_.giveUpAfterSeconds) {
                gaveUp = true;
                break;
            }
        }
        if (options_.realTime)
            std::this_thread::sleep_until(started + frameLength);
        else if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    // Every way out of the loop passes here, so the scenes are told of the end after a limit or an
    // interrupt too.
    engine.Scenes().SendApplicationQuit();
    platform::Log::Info("Client stopped after " + std::to_string(engine.GetTime().FrameCount()) + " frames");
    if (gaveUp) {
        const std::string why = "client: no new scene for " + FormatSeconds(options_.giveUpAfterSeconds) +
                                " s; the last box: " +
                                (report_->LastBox().empty() ? std::string("none") : report_->LastBox());
        if (options_.errorOutput)
            options_.errorOutput(why);
        else
            std::cerr << why << std::endl;
        return kGaveUp;
    }
    // Without a scene to stop at each end except giving up is a success. With one, an interrupt, a
    // quit or the frame limit before it gives kSceneNotReached.
    return options_.stopAtScene.empty() || reached ? kFinished : kSceneNotReached;
}
