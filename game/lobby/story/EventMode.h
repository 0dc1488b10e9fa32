#pragma once
// The story window: loads a story script (by name from the text pack "Event/", as JSON text, or as a
// node list made in code), fades in, plays it node by node — typed lines with speaker, portrait,
// background and cover, music and sounds, shake, image and picture frames, cut-scenes, choices, hidden
// controls, input locks, scene changes — with fast-forward, skip, rewind and a backlog, and at the end
// fades out, tells its opener and destroys itself. Pictures at web addresses go through LoadCG, which
// keeps each address in memory for the whole run and on disk under "/cg/" of the data folder.
//
//   FileManager::TemplatePtr made = FileManager::LoadUI("EventMode");
//   auto* story = Scenes().CloneObjectAsChild(*uiRoot, *made)->GetComponent<EventMode>();
//   story->Load("story_01", [](EventMode&) { /* closed */ }, [](const std::string& tag, int index) {});
//   story->Next();               // the player's tap; NextTo(index) for a choice card
//
// The name "fromParam5566" and the log texts ("currentNode is null.", "!!!!!", "Download CG failed!
// url:") are kept as stored scripts and log readers know them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/lobby/story/EventNode.h"
#include "game/lobby/story/EventOptionCard.h"
#include "game/lobby/story/UILogPanel.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/LoadingPanel.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Texture.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class TemplateComponents;
}

class EventMode : public platform::Component {
public:
    using CloseCallback = std::function<void(EventMode&)>;
    using ClickOptionCallback = std::function<void(const std::string& tag, int index)>;

    static constexpr const char* kTemplate = "EventMode";
    static constexpr const char* kJsonScriptName = "fromParam5566";
    static constexpr float kLoadWaitSeconds = 0.4f;
    static constexpr float kFadeInSeconds = 1.45f;
    static constexpr float kLockedShowSeconds = 0.45f;
    static constexpr float kFadeOutSeconds = 0.45f;
    static constexpr float kFaceFadeSeconds = 0.45f;
    static constexpr float kImageFadeSeconds = 1.05f;
    static constexpr float kPictureFadeSeconds = 0.25f;
    static constexpr float kShakeSeconds = 0.75f;
    static constexpr float kBackgroundSlide = 90;
    static constexpr float kFastForwardFactor = 3;
    // The longest colour code the typewriter shows in one step.
    static constexpr int kMaxCodeLength = 30;

    // Parts the template sets; all but the texts may be absent.
    platform::Handle<platform::TextLabel> Text;
    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::TextureImage> FaceLeft;
    platform::Handle<platform::TextureImage> background;
    platform::Handle<platform::AtlasImage> BlackBG;
    platform::Handle<platform::TextureImage> TexFrame;
    platform::Handle<platform::TextureImage> CGFrame;
    platform::Handle<platform::SceneObject> CutScenePos;
    platform::Handle<BaseScrollView> EventOptionScrollView;
    platform::Handle<platform::TextLabel> ForwardLabel;
    platform::Handle<platform::SceneObject> UncontrollableMask;
    std::vector<platform::Handle<platform::SceneObject>> ControllableUI;
    platform::Handle<LoadingPanel> LoadingGO;
    platform::Handle<UILogPanel> LogPanel;
    float TypingSpeed = 0.0051f;

    // The script's name as given to Load (or Play).
    std::string storyName;
    EventNode* currentNode = nullptr;
    std::string message;
    int strlen = 0;
    float _d = 0;
    bool isBB = false;
    int CurrentFace = -1;
    platform::Handle<platform::TextureImage> currentSprite;
    platform::Vector3 currentFaceLocalPos;
    platform::Vector3 LPos;
    platform::Vector3 BGPos;
    platform::Vector3 CGPos;
    float ShakeTime = 0;
    float lastShakeTime = 0;
    float originTimeScale = -1;
    bool locking = false;
    bool uncontrollable = false;
    bool IsClose = false;
    CloseCallback closeCallback;
    ClickOptionCallback clickOptionCallback;
    std::string eventJson;
    std::string cacheDir;
    std::string cacheWWW;

    static constexpr auto CopyMembers() {
        using E = EventMode;
        return std::tuple_cat(
            platform::CopyRemapped(&E::Text, &E::NameLabel, &E::FaceLeft, &E::background, &E::BlackBG,
                                   &E::TexFrame, &E::CGFrame, &E::CutScenePos, &E::EventOptionScrollView,
                                   &E::ForwardLabel, &E::UncontrollableMask, &E::ControllableUI, &E::LoadingGO,
                                   &E::LogPanel),
            platform::CopyFresh(&E::currentNode, &E::currentSprite, &E::closeCallback, &E::clickOptionCallback,
                                &E::eventList_, &E::lockTask_, &E::loadTask_, &E::showTask_, &E::counted_,
                                &E::closed_, &E::isFastForward_));
    }

    // The living window: the first to wake while no other holds the place.
    static EventMode* instance();
    // Windows that have started showing and not yet gone.
    static int& eventRefCount();
    static bool eventRunning() { return eventRefCount() > 0; }
    // Pictures by address, shared by every window for the whole run.
    static std::map<std::string, platform::TexturePtr>& cachedBanners();

    const EventNodeList& EventList() const { return eventList_; }
    // Stores the list and links it.
    void SetEventList(EventNodeList list);
    EventNode* FindEventNode(const std::string& tag) const { return EventScript::FindEventNode(eventList_, tag); }

    bool isFastForward() const { return isFastForward_; }
    bool isClose() const { return IsClose; }

    void Load(const std::string& name, CloseCallback onClose = nullptr, ClickOptionCallback onClick = nullptr);
    void LoadFromJsonString(const std::string& json, CloseCallback onClose = nullptr,
                            ClickOptionCallback onClick = nullptr);
    void ShowCustomEvent(EventNodeList list);
    // Loads by name with a close callback that needs no window.
    void Play(const std::string& name, std::function<void()> onClose);

    void Clear();
    void Read();
    void Next();
    void NextTo(int index);
    void FastForward();
    void Skip();
    // The same as Skip: the fade, the callback, then the window goes.
    void Close() { Skip(); }
    bool IsClosing() const { return IsClose; }
    void Rewind();
    void ShowLogPanel();
    void ToEventStart();
    bool IsEventEnd() const { return currentNode == nullptr; }

    // Fetches the picture at `url` (memory, then disk cache, then the web) and shows it on `cg` if given.
    void LoadCG(platform::TextureImage* cg, const std::string& url);
    // The cache file name of an address.
    static std::string CacheFileName(const std::string& url);

    // The text shown so far (the label's, or what it would show without one).
    const std::string& ShownText() const;

    static void DeclareOperations(platform::OperationTable& ops);
    // Lets asset packs' UI templates carry the window as the type "EventMode" (its layout built in code).
    static void RegisterTemplateType(platform::TemplateComponents& types);
    // The window's layout on `root`: the parts above, the controls, the choice list and the backlog.
    static EventMode* BuildLayout(platform::SceneObject& root);

protected:
    void WhenWoken() override;
    void Start() override;
    void Update() override;
    void WhenDestroyed() override;

private:
    platform::Task LoadTask(std::string name);
    platform::Task ShowTask();
    platform::Task CloseTask();
    platform::Task LockTask(float seconds);
    platform::Task ShowControlsAfter(float seconds);
    platform::Task LoadCGTask(platform::Handle<platform::TextureImage> target, std::string url);

    void Prepare();
    void StartClose();
    void LockInput(float seconds);
    void SetShown(const std::string& text);
    void SetControlsShown(bool shown);
    void SetFastForward(bool on);
    // Gives the engine back the time scale fast-forward changed, if it is still raised.
    void DropFastForward();
    // Runs a command node; false when the story waits here.
    bool RunCommand(EventNode& node);
    void ReadDialogue(EventNode& node);
    void ShowChoices(EventNode& node);
    void ChangeScene(const std::string& index);
    void CutScene(EventNode& node);
    void FadeWindow(float from, float to, float seconds);

    EventNodeList eventList_;
    std::string shown_;
    bool isFastForward_ = false;
    platform::TaskHandle lockTask_;
    platform::TaskHandle loadTask_;
    platform::TaskHandle showTask_;
    // Counted in eventRefCount until the window goes.
    bool counted_ = false;
    // The close sequence has given back the time scale and the count.
    bool closed_ = false;
};
