#pragma once
// The built-in interface templates that every scene can place: the message box, the two tip banners
// and the busy overlay with its spinner. Register puts them among the built-in resources by path; each is
// built on its first load.
//
//   auto boxTemplate = Resources::Current().LoadTemplate(UITemplates::kMsgBox);
//   SceneObject* box = Scenes().CloneObjectAsChild(*uiRoot, *boxTemplate);
//   box->GetComponent<MsgBoxPanel>()->Show("", "...");
//
// Panel depths: message box 50, tips 60, busy overlay 80, so that a scene's own panels stay below 50.
#include <memory>

namespace platform {
class Resources;
class SceneManager;
class SceneObject;
}  // namespace platform

class UITemplates {
public:
    UITemplates() = delete;

    static constexpr const char* kMsgBox = "[UI] MsgBox";
    static constexpr const char* kTips = "[UI] Tips";
    static constexpr const char* kTipsNegative = "[UI] TipsN";
    static constexpr const char* kLoading = "[UI] Loading";

    static constexpr int kMsgBoxDepth = 50;
    static constexpr int kTipsDepth = 60;
    static constexpr int kLoadingDepth = 80;

    // Seconds a tip banner stays before it fades out, and the fade.
    static constexpr float kTipShowSeconds = 1.8f;
    static constexpr float kTipFadeSeconds = 0.4f;

    static void Register(platform::Resources& resources);

    // Hidden until a Show. "MsgBox" with a full-screen "Backdrop" that takes every touch, and the window
    // "Window" (the part that pops in): "Title", "Message", "Input", "NumObject" ("Minus", "CountLabel",
    // "Plus"), "YesButton" "確定", "NoButton" "取消" and "CancelButton" "確定".
    static std::shared_ptr<platform::SceneObject> BuildMsgBox(platform::SceneManager& scenes);
    // "Tips" or "TipsN": unfolds, stays kTipShowSeconds, fades out over kTipFadeSeconds and ends itself.
    static std::shared_ptr<platform::SceneObject> BuildTip(platform::SceneManager& scenes, bool negative);
    // Hidden until opened: "Loading" with a "Backdrop" that takes every touch and a "Spinner" of 12 dots.
    static std::shared_ptr<platform::SceneObject> BuildLoading(platform::SceneManager& scenes);
};
