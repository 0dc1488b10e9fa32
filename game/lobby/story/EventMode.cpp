/*
 * Plays a story script in a window: spoken lines typed out step by step, commands for pictures,
 * sound and scenes, and choices. A load reads the script into linked nodes, shows the window and
 * enters Read, which runs commands until a line or a choice has to wait. Update types the waiting
 * line, Next or NextTo moves currentNode on and calls Read again, and a missing node starts the
 * closing sequence. The running-window count and the game's time scale outlive a window, so both
 * the closing sequence and the destruction give them back, guarded by flags so that it happens
 * once.
 */
#include "game/lobby/story/EventMode.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/services/Caption.h"
#include "game/services/MusicManager.h"
#include "game/services/SystemSFX.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileAddress.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/MoveTween.h"
#include "platform/ui/WidgetPanel.h"

using platform::SceneObject;
using platform::Vector3;

namespace {

// State shared by the story windows of one engine. It hangs on the engine rather than on static
// variables, so several clients in one process do not see each other's window.
struct StoryWindows {
    platform::Handle<EventMode> instance;
    int eventRefCount = 0;
    std::map<std::string, platform::TexturePtr> cachedBanners;
};

StoryWindows& Shared() {
    return platform::Engine::Require().Single<StoryWindows>();
}

// Returns null when no fade could be started; callers may ignore the result.
platform::PropertyTween* FadeAlpha(SceneObject& object, float seconds, float alpha,
                               platform::PropertyTween::Method method = platform::PropertyTween::Method::EaseInOut) {
    platform::FadeTween* fade = platform::FadeTween::Begin(object, seconds, alpha);
    if (fade) fade->method = method;
    return fade;
}

// A fade from `from`: the tweener starts there rather than at whatever the widget shows now.
void FadeFrom(platform::WidgetBase& widget, float from, float to, float seconds,
              platform::PropertyTween::Method method = platform::PropertyTween::Method::EaseInOut) {
    // The alpha is set before the tween begins, because the tween takes its start value from the
    // widget.
    widget.SetAlpha(from);
    FadeAlpha(widget.Object(), seconds, to, method);
}

}  // namespace

// A window marked as destroyed can still be reached through its handle for a while; it is reported
// as null so that callers do not use a window that is going away.
EventMode* EventMode::instance() {
    EventMode* window = Shared().instance.Get();
    if (!window || window->IsDestroyed() || window->Object().IsDestroyed()) return nullptr;
    return window;
}

int& EventMode::eventRefCount() {
    return Shared().eventRefCount;
}

std::map<std::string, platform::TexturePtr>& EventMode::cachedBanners() {
    return Shared().cachedBanners;
}

// The name is made from a hash number, so slashes and other characters of the url cannot end up in
// a file name.
std::string EventMode::CacheFileName(const std::string& url) {
    return std::to_string(platform::StableTextHash(url));
}

void EventMode::WhenWoken() {
    // A second window does not take the place of one that is still alive; it takes over only when
    // there is none.
    if (!instance()) Shared().instance = HandleOf<EventMode>();
    (void)cachedBanners();
    if (platform::TextureImage* bg = background.Get()) bg->SetEnabled(false);
    if (platform::TextureImage* frame = TexFrame.Get()) frame->Object().SetActive(false);
    const platform::DataFolder& data = platform::Engine::Require().PersistentData();
    cacheDir = data.RootText() + "/cg/";
    // The folder as a local-file address, escaped: the data folder's path may hold a space, '#' or '%'.
    cacheWWW = platform::FileAddress(cacheDir);
    // A failure here is just logged: the story can play without its picture cache.
    if (platform::Status made = platform::files::CreateFolders(cacheDir); !made)
        platform::Log::Warning("Story picture cache unavailable: " + made.error());
}

// Remembers where face, background and picture rest, before anything moves them. Update returns
// them to these places after a shake.
void EventMode::Start() {
    if (FaceLeft) LPos = FaceLeft->GetTransform().LocalPosition();
    if (background) BGPos = background->GetTransform().LocalPosition();
    if (CGFrame) CGPos = CGFrame->GetTransform().LocalPosition();
    Clear();
}

void EventMode::WhenDestroyed() {
    // A window can go without its close sequence (a scene change, an unload): the game must not stay
    // fast, and the window no longer counts as running.
    if (!closed_) DropFastForward();
    // counted_ pairs the decrement with the increment in ShowTask. CloseTask clears it too, so a
    // window that closed normally is not subtracted again here.
    if (counted_) {
        counted_ = false;
        --eventRefCount();
    }
}

// The nodes are linked after the list has been moved into place. currentNode is not touched: it
// has to be set by ToEventStart before the new list is read.
void EventMode::SetEventList(EventNodeList list) {
    eventList_ = std::move(list);
    EventScript::Link(eventList_);
}

// The label's text comes first, so the typing compares against what the label holds; shown_ stands
// in for a window without a label.
const std::string& EventMode::ShownText() const {
    return Text ? Text->Text() : shown_;
}

void EventMode::SetShown(const std::string& text) {
    shown_ = text;
    if (platform::TextLabel* label = Text.Get()) label->SetText(text);
}

// Empties the stage but leaves the position in the script, the log and the fast-forward alone. It
// serves both a fresh start and the "clear" command in the middle of a story.
void EventMode::Clear() {
    if (platform::TextureImage* face = FaceLeft.Get()) {
        face->SetMainTexture(nullptr);
        face->SetAlpha(0);
    }
    message.clear();
    if (CGFrame) CGFrame->Object().SetActive(false);
    if (TexFrame) TexFrame->Object().SetActive(false);
    if (NameLabel) {
        if (platform::Transform* plate = NameLabel->GetTransform().Parent()) plate->Object().SetActive(false);
    }
    // The lock's mask stays until its timer ends.
    uncontrollable = false;
    if (SceneObject* anchor = CutScenePos.Get()) {
        for (const auto& child : anchor->Children())
            platform::Scenes().Destroy(child.get());
    }
    // A cut-scene switches the background object off; this brings it back.
    if (background) background->Object().SetActive(true);
}

// Changes the flag and the button's caption, not the game speed. Callers set the time scale
// themselves.
void EventMode::SetFastForward(bool on) {
    isFastForward_ = on;
    if (platform::TextLabel* label = ForwardLabel.Get())
        label->SetText(Caption::Get(on ? "StopFastForward" : "FastForward"));
}

// Restores the speed saved by FastForward, and only while fast-forward is on, since otherwise the
// saved value may be out of date.
void EventMode::DropFastForward() {
    if (isFastForward_ && originTimeScale > 0)
        platform::Engine::Require().GetTime().SetTimeScale(originTimeScale);
    SetFastForward(false);
}

// Brings a window that may have played before back to its starting state. The log is emptied here,
// not in Clear, so it survives a "clear" command.
void EventMode::Prepare() {
    Clear();
    if (UncontrollableMask) UncontrollableMask->SetActive(false);
    // A fast-forward left on would keep the game at its raised speed for good.
    DropFastForward();
    SetShown("");
    if (NameLabel) NameLabel->SetText("");
    if (LogPanel) LogPanel->Clear();
    locking = false;
}

void EventMode::Load(const std::string& name, CloseCallback onClose, ClickOptionCallback onClick) {
    closeCallback = std::move(onClose);
    clickOptionCallback = std::move(onClick);
    storyName = name;
    // A load or an opening still waiting from an earlier call is stopped first; otherwise it would
    // wake up later and start reading over the new story.
    StopTask(loadTask_);
    StopTask(showTask_);
    Prepare();
    loadTask_ = RunTask(LoadTask(name));
}

void EventMode::LoadFromJsonString(const std::string& json, CloseCallback onClose, ClickOptionCallback onClick) {
    // The text is stored first and the special name passed on; LoadTask sees that name and reads
    // eventJson as it is, with no file.
    eventJson = json;
    Load(kJsonScriptName, std::move(onClose), std::move(onClick));
}

void EventMode::Play(const std::string& name, std::function<void()> onClose) {
    platform::Log::Info("Story " + name);
    // Wraps a plain callback into one that takes the window. An empty onClose is allowed and
    // checked when the story ends.
    Load(name, [onClose = std::move(onClose)](EventMode&) {
        if (onClose) onClose();
    });
}

// Starts a ready-made list without the loading panel and its waits. Callbacks from an earlier Load
// stay in force, and an empty list changes nothing.
void EventMode::ShowCustomEvent(EventNodeList list) {
    if (list.empty()) return;
    SetEventList(std::move(list));
    ToEventStart();
    StopTask(showTask_);
    showTask_ = RunTask(ShowTask());
}

void EventMode::ToEventStart() {
    if (!eventList_.empty()) currentNode = eventList_.front().get();
}

// The name is taken by value because the task outlives its caller: a reference could be dead after
// the first wait.
platform::Task EventMode::LoadTask(std::string name) {
    LoadingPanel* loading = LoadingGO.Get();
    if (loading) loading->Open();
    co_await platform::DelaySeconds{kLoadWaitSeconds};
    if (name != kJsonScriptName) {
        // An empty script is the fallback. If the asset is missing, the story opens and closes
        // again instead of replaying the JSON left from the last load.
        eventJson = "[]";
        platform::TextAssetPtr asset = FileManager::LoadTextAsset("Event/" + name);
        if (asset) eventJson = asset->Text();
    }
    platform::Result<EventNodeList> read = EventScript::Read(eventJson);
    if (read) {
        SetEventList(std::move(read).value());
    } else {
        // Played as an empty script: the window opens and closes again.
        platform::Log::Error("Story script " + name + " cannot be read: " + read.error());
        SetEventList({});
    }
    co_await platform::DelaySeconds{kLoadWaitSeconds};
    // Fetched again through the handle, because the panel may have been destroyed during the
    // waits.
    loading = LoadingGO.Get();
    if (loading) loading->Close();
    ToEventStart();
    // Showing runs as a task of its own, so a new load or the closing can stop it separately.
    showTask_ = RunTask(ShowTask());
}

// Sets the starting alpha and fades from there. Without a WidgetPanel on the window there is no
// fade, but callers wait out their delays all the same.
void EventMode::FadeWindow(float from, float to, float seconds) {
    auto* panel = GetComponent<platform::WidgetPanel>();
    if (!panel) return;
    panel->SetAlpha(from);
    FadeAlpha(Object(), seconds, to);
}

platform::Task EventMode::ShowTask() {
    int& running = eventRefCount();
    // Repairs a count below zero before it is used, so one running window counts as 1.
    if (running < 0) running = 0;
    // Showing the same window a second time must not count it twice, as it gives back one count at
    // its end.
    if (!counted_) {
        ++running;
        counted_ = true;
    }
    closed_ = false;
    IsClose = false;
    Object().SetActive(true);
    if (background) background->SetMainTexture(nullptr);
    FadeWindow(0, 1, kFadeInSeconds);
    // Next is refused while the window fades in, so a tap in this time cannot skip a line that has
    // not been read yet.
    locking = true;
    co_await platform::DelaySeconds{kLockedShowSeconds};
    locking = false;
    Read();
}

// Runs from currentNode until something has to wait. A line is handed to ReadDialogue and waits
// for Next; a command runs at once and the loop goes on with the following node. No node left, or
// an empty list, closes the story.
void EventMode::Read() {
    // A chain of commands that leads back to itself without a line would never wait: it ends the story.
    size_t commandsRun = 0;
    while (true) {
        if (eventList_.empty() || !currentNode) {
            StartClose();
            return;
        }
        // Hidden on each pass, so the cards of a choice disappear as soon as the story moves on; a
        // "switch" shows the list again.
        if (EventOptionScrollView) EventOptionScrollView->Object().SetActive(false);
        EventNode& node = *currentNode;
        if (node.command.empty()) {
            ReadDialogue(node);
            return;
        }
        // False means the loop must stop here: a choice waits for NextTo, or the scene is being
        // changed.
        if (!RunCommand(node)) return;
        // A straight run visits a node once at most. With three nodes, a fourth command in one
        // call proves a circle.
        if (++commandsRun > eventList_.size()) {
            platform::Log::Error("Story commands run in a circle without a line: the story ends");
            // With no node, the next pass enters the closing branch above.
            currentNode = nullptr;
            continue;
        }
        currentNode = node.next;
    }
}

// Puts one line on the stage: name, log entry, music, sound, background and face. The text itself
// starts empty, and Update types it from message.
void EventMode::ReadDialogue(EventNode& node) {
    SetShown("");
    // strlen is the typing position in message, counted in UTF-16 units, and starts over with each
    // line.
    strlen = 0;
    std::string logName;
    if (!node.name.empty()) {
        const std::string name = EventScript::ReplaceMarkup(node.name);
        logName = name;
        if (NameLabel) {
            NameLabel->SetText(name);
            logName = NameLabel->Text();
            if (platform::Transform* plate = NameLabel->GetTransform().Parent()) plate->Object().SetActive(true);
        }
    } else if (NameLabel) {
        // A line without a speaker hides the whole name plate, not just the text on it.
        if (platform::Transform* plate = NameLabel->GetTransform().Parent()) plate->Object().SetActive(false);
    }
    message = EventScript::ReplaceMarkup(node.message);
    // The full line goes into the log at once, before it has been typed on screen.
    if (LogPanel) LogPanel->Add(logName, message);
    if (!node.music.empty()) MusicManager::play("BGM/" + node.music, 1, 1);
    if (!node.sound.empty()) SystemSFX::GetInstance()->Play("SFX/" + node.sound);
    if (!node.background.empty()) {
        if (platform::TextureImage* bg = background.Get()) {
            bg->SetMainTexture(FileManager::LoadTexture("BG/" + node.background));
            bg->SetEnabled(true);
            const Vector3 rest = bg->GetTransform().LocalPosition();
            // The picture starts kBackgroundSlide below its resting place and moves up to it
            // within a second.
            bg->GetTransform().SetLocalPosition(rest - Vector3{0, kBackgroundSlide, 0});
            if (auto* slide = platform::MoveTween::Begin(bg->Object(), 1, rest))
                slide->method = platform::PropertyTween::Method::EaseInOut;
        }
        if (platform::AtlasImage* cover = BlackBG.Get()) {
            // The cover is switched off for a new background and comes back just for the two
            // special names: solid for "black", fully see-through for "transparency".
            cover->Object().SetActive(false);
            if (node.background == "black") {
                cover->Object().SetActive(true);
                cover->SetColor({0, 0, 0, 1});
            } else if (node.background == "transparency") {
                cover->Object().SetActive(true);
                cover->SetColor({0, 0, 0, 0});
            }
        }
    }
    // A negative id means the line names no face, so the present one stays. The same id again is
    // skipped too, which keeps the face from fading in anew on each line of one speaker.
    if (node.faceID >= 0 && node.faceID != CurrentFace) {
        if (platform::TextureImage* face = FaceLeft.Get()) {
            // The shake in Update moves this face, starting from the position saved here.
            currentSprite = face->HandleOf<platform::TextureImage>();
            currentFaceLocalPos = face->GetTransform().LocalPosition();
            face->SetMainTexture(FileManager::LoadTexture("face/" + std::to_string(node.faceID)));
            face->SetColor(platform::Color::White());
            FadeFrom(*face, 0, 1, kFaceFadeSeconds);
        }
        CurrentFace = node.faceID;
    }
}

// Carries out one command and tells Read whether to go on. A command not listed here does nothing
// and the story continues.
bool EventMode::RunCommand(EventNode& node) {
    const std::string& command = node.command;
    // A "switch" leaves the last line on screen, so the question can be read beside its answers.
    if (command != "switch") {
        SetShown("");
        strlen = 0;
    }
    if (command == "clear") {
        Clear();
        // Forgetting the face lets the next line fade the same one in again; with the old id kept,
        // it would be skipped as already shown.
        CurrentFace = -1;
    } else if (command == "mute") {
        MusicManager::stop(1);
    } else if (command == "impact") {
        // Update counts this down and shakes the stage meanwhile. Read does not wait for it, but
        // Next does.
        ShakeTime = kShakeSeconds;
        SystemSFX::GetInstance()->Play("SFX/fx_fistHit");
    } else if (command == "clearBG") {
        if (background) background->SetMainTexture(nullptr);
    } else if (command == "changeScene") {
        Clear();
        int index = -1;
        const std::string& text = node.message;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        // The whole text must be a number: "3" passes, while "3a" stops before its end and is
        // refused, as is an empty text.
        const bool number = !text.empty() && error == std::errc() && end == text.data() + text.size();
        if (!text.empty() && !number) platform::Log::Error("\"" + text + "\" is not a whole number");
        // The index must also name a scene of the build. Otherwise the error is logged and the
        // story goes on with the next node.
        if (number && index >= 0 && index < platform::Scenes().SceneCountInBuildSettings()) {
            // The window goes with the scene: no close sequence and no close callback.
            platform::Scenes().LoadScene(index);
            return false;
        }
        platform::Log::Error("Invalid change scene command!!");
    } else if (command == "image on") {
        if (platform::TextureImage* frame = TexFrame.Get()) {
            frame->SetMainTexture(platform::Resources::Current().Load<platform::PixelTexture>(node.param));
            frame->Object().SetActive(true);
            FadeFrom(*frame, 0, 1, kImageFadeSeconds);
        }
    } else if (command == "image off") {
        if (platform::TextureImage* frame = TexFrame.Get()) FadeFrom(*frame, 1, 0.001f, kImageFadeSeconds);
    } else if (command == "cg") {
        if (platform::TextureImage* frame = CGFrame.Get()) {
            if (node.cg == "clear") {
                frame->Object().SetActive(false);
                frame->SetMainTexture(nullptr);
            } else if (!node.cg.empty()) {
                // The old picture is taken off first, so it does not fade in again while the new
                // one is still loading.
                frame->SetMainTexture(nullptr);
                LoadCG(frame, node.cg);
                frame->Object().SetActive(true);
                FadeFrom(*frame, 0, 1, kPictureFadeSeconds, platform::PropertyTween::Method::Linear);
            }
        } else if (!node.cg.empty() && node.cg != "clear") {
            // With no frame to show it in, the picture is still requested, as for a preload.
            LoadCG(nullptr, node.cg);
        }
        if (!node.preloadCG.empty()) LoadCG(nullptr, node.preloadCG);
    } else if (command == "switch") {
        ShowChoices(node);
        // A "switch" without options has nothing to wait for, so the story runs on past it.
        return node.option.empty() ? true : false;
    } else if (command == "cutscene") {
        CutScene(node);
    } else if (command == "openUI") {
        SetControlsShown(true);
    } else if (command == "hideUI") {
        SetControlsShown(false);
        // With no time given, the controls stay hidden until an "openUI" command.
        if (node.uncontrollableTime > 0) RunTask(ShowControlsAfter(node.uncontrollableTime));
    }
    return true;
}

void EventMode::ShowChoices(EventNode& node) {
    if (node.option.empty()) return;
    // Fast-forward is on here, so the toggle turns it off and restores the normal speed for the
    // player's decision.
    if (isFastForward_) FastForward();
    BaseScrollView* list = EventOptionScrollView.Get();
    if (!list) return;
    list->Object().SetActive(true);
    // Old cards are hidden first. After a choice of four, a choice of two would otherwise leave
    // cards 2 and 3 standing.
    for (const auto& entry : list->Objects)
        if (BaseScrollViewObject* o = entry.Get()) o->Object().SetActive(false);
    for (size_t i = 0; i < node.option.size(); ++i) {
        // Cards from earlier choices are reused by number; new ones are made when the list has too
        // few.
        BaseScrollViewObject* item = list->GetObject(static_cast<int>(i));
        if (!item) item = list->CreateObject();
        auto* card = item ? item->Object().GetComponent<EventOptionCard>() : nullptr;
        if (!card) {
            platform::Log::Warning("!!!!!");
            // One card that cannot be made does not cost the player the other options.
            continue;
        }
        std::string uid = std::to_string(i);
        // Padded to six digits so that text order agrees with number order: "000002" comes before
        // "000010", whereas "2" would come after "10".
        if (uid.size() < 6) uid.insert(0, 6 - uid.size(), '0');
        card->SetupUID(uid);
        card->Setup(static_cast<int>(i), EventScript::ReplaceMarkup(node.option[i].message));
        list->AddObject(card);
    }
    list->Refresh(0);
}

// An empty param leaves the scene on the anchor alone and can still lock the input. With a name,
// the old scene goes before the new one is put in.
void EventMode::CutScene(EventNode& node) {
    if (!node.param.empty()) {
        SceneObject* anchor = CutScenePos.Get();
        if (anchor) {
            for (const auto& child : anchor->Children())
                platform::Scenes().Destroy(child.get());
        }
        FileManager::TemplatePtr scene = FileManager::LoadCutScene(node.param);
        if (!scene)
            platform::Log::Warning("No cut-scene " + node.param);
        else if (anchor)
            platform::Scenes().CloneObjectAsChild(*anchor, *scene);
        // Hidden so that it does not cover the cut-scene. Clear switches it on again.
        if (background) background->Object().SetActive(false);
    }
    if (node.uncontrollableTime > 0) LockInput(node.uncontrollableTime);
}

void EventMode::SetControlsShown(bool shown) {
    for (const auto& control : ControllableUI)
        if (SceneObject* o = control.Get()) o->SetActive(shown);
}

// Uses a handle-checked list after the wait, so controls destroyed in the meantime are passed
// over.
platform::Task EventMode::ShowControlsAfter(float seconds) {
    co_await platform::DelaySeconds{seconds};
    SetControlsShown(true);
}

// A new lock replaces the old timer. A 3-second lock set 1 second into a 2-second one ends 4
// seconds after the first began; with the old timer running on, input would be free after 2.
void EventMode::LockInput(float seconds) {
    StopTask(lockTask_);
    lockTask_ = RunTask(LockTask(seconds));
}

platform::Task EventMode::LockTask(float seconds) {
    uncontrollable = true;
    if (UncontrollableMask) UncontrollableMask->SetActive(true);
    co_await platform::DelaySeconds{seconds};
    uncontrollable = false;
    if (UncontrollableMask) UncontrollableMask->SetActive(false);
}

// Does two jobs per frame: it moves the stage while a shake lasts, then types the line or, when
// the line is complete, lets fast-forward go on.
void EventMode::Update() {
    if (IsClose) return;
    const float dt = platform::Engine::Require().GetTime().DeltaTime();
    if (ShakeTime > 0) {
        ShakeTime -= dt;
        platform::RandomGenerator& random = platform::Engine::Require().Random();
        // The offset is scaled by the time left, so the shake dies away, and by a factor per
        // layer. With 0.1 seconds left an offset of 50 moves the face by 10, the background by 2.5
        // and the picture by 4.75.
        const Vector3 offset{static_cast<float>(random.Range(-50, 50)), static_cast<float>(random.Range(-50, 50)), 0};
        if (platform::TextureImage* face = currentSprite.Get())
            face->GetTransform().SetLocalPosition(currentFaceLocalPos + offset * (ShakeTime * 2));
        if (background) background->GetTransform().SetLocalPosition(BGPos + offset * (ShakeTime * 0.5f));
        if (CGFrame) CGFrame->GetTransform().SetLocalPosition(CGPos + offset * (ShakeTime * 0.95f));
    }
    // True on the one frame in which the shake runs out, since lastShakeTime still holds the value
    // before it. The layers are put back exactly, as the last offset would otherwise remain.
    if (ShakeTime <= 0 && lastShakeTime > 0) {
        if (platform::TextureImage* face = currentSprite.Get()) face->GetTransform().SetLocalPosition(LPos);
        if (background) background->GetTransform().SetLocalPosition(BGPos);
        if (CGFrame) CGFrame->GetTransform().SetLocalPosition(CGPos);
    }
    lastShakeTime = ShakeTime;

    _d += dt;
    // Typing waits until more than TypingSpeed has gathered in _d. Just the typing step resets it,
    // so on a finished line fast-forward can try Next on each frame.
    if (_d <= TypingSpeed) return;
    if (ShownText() != message) {
        const std::u16string units = platform::ToUtf16(message);
        const int length = static_cast<int>(units.size());
        if (strlen >= length) {
            ++strlen;
        } else if (units[static_cast<size_t>(strlen)] == u'[') {
            // A code in brackets is taken in one step so its letters do not flash up. For
            // "[ff0000]Hi[-]" the first step takes eight units and sets isBB, H and i follow
            // singly, and the closing "[-]" clears isBB.
            isBB = !isBB;
            for (int taken = 1;; ++taken) {
                const char16_t c = units[static_cast<size_t>(strlen)];
                ++strlen;
                // Stops at the bracket's end, at the line's end or after kMaxCodeLength units, so
                // a "[" without a partner cannot swallow a long line.
                if (c == u']' || strlen >= length || taken >= kMaxCodeLength) break;
            }
        } else {
            ++strlen;
        }
        if (strlen > length) strlen = length;
        _d = 0;
        std::string shown(platform::Utf16Prefix(message, static_cast<size_t>(strlen)));
        // Closes the open code for the part shown so far: after the H of "[ff0000]Hi[-]" the label
        // holds "[ff0000]H[-]".
        if (isBB) shown += "[-]";
        SetShown(shown);
    } else if (isFastForward_) {
        Next();
    }
}

// A press has two meanings: it completes a line still being typed, or moves on from one that is
// complete.
void EventMode::Next() {
    if (!currentNode) {
        platform::Log::Info("currentNode is null.");
        return;
    }
    // Refused while the window opens, during a shake, under an input lock, and at a choice, which
    // must be answered through NextTo.
    if (locking || ShakeTime > 0 || !currentNode->option.empty() || uncontrollable) return;
    const long shownLength = static_cast<long>(platform::Utf16Length(ShownText()));
    const long lineLength = static_cast<long>(platform::Utf16Length(message));
    // With 6 of 10 units shown, the press fills in the line; with 9 or 10 it moves on, so one
    // missing unit does not cost a second press. The absolute value is needed because an added
    // "[-]" can make the shown text the longer one.
    if (std::labs(lineLength - shownLength) > 1) {
        SetShown(message);
        return;
    }
    isBB = false;
    currentNode = currentNode->next;
    Read();
}

// Answers the current choice. The opener hears of it first and may end the story; if it does not,
// the choice is logged and the story follows the option's branch.
void EventMode::NextTo(int index) {
    if (!currentNode) {
        platform::Log::Info("currentNode is null.");
        return;
    }
    EventNode* node = currentNode;
    if (clickOptionCallback) {
        // A copy is called, because the opener may load another story from inside the callback and
        // so replace the stored one while it runs.
        ClickOptionCallback told = clickOptionCallback;
        told(node->tag, index);
        // The opener may have ended the story on this choice.
        if (IsClose || currentNode != node) return;
    }
    SetShown("");
    strlen = 0;
    isBB = false;
    // An index outside the options adds nothing to the log; the way on is still asked from the
    // node below.
    if (index >= 0 && static_cast<size_t>(index) < node->option.size()) {
        const EventNodeOption& choice = node->option[static_cast<size_t>(index)];
        if (LogPanel)
            LogPanel->Add(EventScript::ReplaceMarkup(choice.name.empty() ? "<name>" : choice.name),
                          EventScript::ReplaceMarkup(choice.message));
    }
    currentNode = node->Next(index);
    Read();
}

// The speed is saved when switching on and put back when switching off, so a game already running
// at a scale of 2 returns to 2, not to 1.
void EventMode::FastForward() {
    platform::Time& time = platform::Engine::Require().GetTime();
    SetFastForward(!isFastForward_);
    if (isFastForward_) {
        originTimeScale = time.TimeScale();
        time.SetTimeScale(originTimeScale * kFastForwardFactor);
    } else if (originTimeScale > 0) {
        time.SetTimeScale(originTimeScale);
    }
}

// Ends the story by the normal closing sequence, so the close callback is still told.
void EventMode::Skip() {
    StartClose();
}

void EventMode::StartClose() {
    // Closing can be asked for from several places, such as a skip during the fade-out; the later
    // requests are ignored, so the callback runs once per closing.
    if (IsClose) return;
    IsClose = true;
    // Both tasks are stopped so that neither wakes during the fade-out and shows or reads the
    // story again.
    StopTask(loadTask_);
    StopTask(showTask_);
    RunTask(CloseTask());
}

// The callback runs after the fade but before the window is counted out and destroyed, so it still
// gets a usable window.
platform::Task EventMode::CloseTask() {
    FadeWindow(1, 0, kFadeOutSeconds);
    co_await platform::DelaySeconds{kFadeOutSeconds};
    if (closeCallback) {
        // Called through a copy, so the callback may replace closeCallback without destroying
        // itself while it runs.
        CloseCallback told = closeCallback;
        told(*this);
    }
    if (originTimeScale > 0) platform::Engine::Require().GetTime().SetTimeScale(originTimeScale);
    SetFastForward(false);
    // Tells WhenDestroyed that the speed has already been dealt with.
    closed_ = true;
    if (counted_) {
        counted_ = false;
        --eventRefCount();
    }
    platform::Engine::Require().Single<platform::AssetPacks>().UnloadUnusedAssets();
    platform::Scenes().Destroy(&Object());
    // Switched off as well, so the window is gone from view even if the destruction comes later.
    Object().SetActive(false);
}

// Starts the same script again without loading it. The log is not emptied, so the lines read again
// are added to it a second time.
void EventMode::Rewind() {
    if (IsClose) return;
    Clear();
    CurrentFace = -1;
    isBB = false;
    ToEventStart();
    Read();
}

void EventMode::ShowLogPanel() {
    if (uncontrollable) return;
    if (LogPanel) LogPanel->Object().SetActive(true);
}

// Makes these methods callable by name. The texts are what a caller by name uses, so they must
// stay the same if a method is renamed.
void EventMode::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Next", &EventMode::Next);
    ops.Add("FastForward", &EventMode::FastForward);
    ops.Add("Skip", &EventMode::Skip);
    ops.Add("Rewind", &EventMode::Rewind);
    ops.Add("ShowLogPanel", &EventMode::ShowLogPanel);
}
