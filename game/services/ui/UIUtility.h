#pragma once
// Short banners that appear and go away by themselves (tips) and the pop-in animations of windows.
//
//   UIUtility::Tip(Caption::Get("TipC_6"), Caption::Get("TipS_6"), msgBox->GetTransform().Parent());
//   UIUtility::PopUp(main, 0.15f, "SFX/connect");
#include <string>

#include "platform/core/Math.h"

namespace platform {
class SceneObject;
class Transform;
}  // namespace platform

class UIUtility {
public:
    UIUtility() = delete;

    static constexpr const char* kTipsTemplate = "[UI] Tips";
    static constexpr const char* kTipsNegativeTemplate = "[UI] TipsN";

    // A copy of the built-in tip banner under `t` at its origin and scale one, showing the two texts when
    // the banner has a TipObject. Answers the copy; null (with a warning) without a parent or a banner.
    static platform::SceneObject* Tip(const std::string& caption, const std::string& sub,
                                      platform::Transform* t);
    // The same in the negative style.
    static platform::SceneObject* TipNegative(const std::string& caption, const std::string& sub,
                                              platform::Transform* t);

    // Grows GO from nothing to scale one over `time` seconds on an ease-in-out curve while fading it in.
    // A sound is played when named. Nothing happens without GO.
    static void PopUp(platform::SceneObject* GO, float time, const std::string& sound);
    // Unfolds GO vertically, from scale (1, 0, 1) to one, without a fade.
    static void PopUpZ(platform::SceneObject* GO, float time, const std::string& sound);
    // Fades GO's alpha from `start` to 1 over `time` seconds, replacing a fade under way.
    static void FadeIn(platform::SceneObject* GO, float start, float time, const std::string& sound);

private:
    static platform::SceneObject* MakeTip(const char* path, const std::string& caption,
                                          const std::string& sub, platform::Transform* t);
    static void ScaleIn(platform::SceneObject& GO, float time, platform::Vector3 from);
    static void PlaySound(const std::string& sound);
};
