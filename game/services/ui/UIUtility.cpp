/*
 * Clones tip banners from the built-in templates and puts tween components on windows to scale or
 * fade them in. The animations share one order: earlier tweeners of the same type are retired, a
 * new one is configured, and its starting value is written to the object at once. Nothing is
 * remembered here between calls; the running state lives in the components on the animated object.
 */
#include "game/services/ui/UIUtility.h"

#include "game/services/SystemSFX.h"
#include "game/services/ui/TipObject.h"
#include "platform/core/Log.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/ScaleTween.h"

using platform::SceneObject;
using platform::Vector3;

namespace {

// A tweener that is replaced must stop at once; its component goes at the end of the frame.
template <typename T>
void RemoveTweeners(SceneObject& GO) {
    for (T* old : GO.GetComponents<T>()) {
        old->SetEnabled(false);
        platform::Scenes().Destroy(old);
    }
}

}  // namespace

SceneObject* UIUtility::Tip(const std::string& caption, const std::string& sub, platform::Transform* t) {
    return MakeTip(kTipsTemplate, caption, sub, t);
}

SceneObject* UIUtility::TipNegative(const std::string& caption, const std::string& sub,
                                    platform::Transform* t) {
    return MakeTip(kTipsNegativeTemplate, caption, sub, t);
}

SceneObject* UIUtility::MakeTip(const char* path, const std::string& caption, const std::string& sub,
                                platform::Transform* t) {
    if (!t) {
        platform::Log::Warning(std::string("No parent for the tip \"") + path + "\"");
        return nullptr;
    }
    auto banner = platform::Resources::Current().LoadTemplate(path);
    if (!banner) {
        platform::Log::Warning(std::string("Cannot find built-in resource \"") + path + "\"");
        return nullptr;
    }
    SceneObject* copy = platform::Scenes().CloneObjectAsChild(t->Object(), *banner);
    // A banner without a TipObject is still handed back, showing the texts its template was built
    // with.
    if (auto* tip = copy->GetComponent<TipObject>()) tip->Setup(caption, sub);
    return copy;
}

void UIUtility::PopUp(SceneObject* GO, float time, const std::string& sound) {
    if (!GO) return;
    ScaleIn(*GO, time, Vector3::Zero());
    PlaySound(sound);
    // The sound has already been played above, so the fade gets an empty name; passing the sound
    // on would play it twice.
    FadeIn(GO, 0, time, "");
}

void UIUtility::PopUpZ(SceneObject* GO, float time, const std::string& sound) {
    if (!GO) return;
    ScaleIn(*GO, time, {1, 0, 1});
    PlaySound(sound);
}

void UIUtility::FadeIn(SceneObject* GO, float start, float time, const std::string& sound) {
    if (!GO) return;
    RemoveTweeners<platform::FadeTween>(*GO);
    auto* fade = GO->AddComponent<platform::FadeTween>();
    fade->duration = time;
    fade->from = start;
    fade->to = 1;
    fade->SetValue(start);  // no frame at the old alpha before the tweener first runs
    PlaySound(sound);
}

void UIUtility::ScaleIn(SceneObject& GO, float time, Vector3 from) {
    RemoveTweeners<platform::ScaleTween>(GO);
    auto* scale = GO.AddComponent<platform::ScaleTween>();
    // The curve runs from 0 to 1, so progress 0 gives `from` and progress 1 gives full size.
    scale->animationCurve = platform::AnimationCurve::EaseInOut(0, 0, 1, 1);
    scale->duration = time;
    scale->from = from;
    scale->to = Vector3::One();
    // Applied now because the tweener has not run yet; without this the window could be drawn once
    // at its old scale.
    GO.GetTransform().SetLocalScale(from);
}

void UIUtility::PlaySound(const std::string& sound) {
    if (sound.empty()) return;
    SystemSFX::GetInstance()->Play(sound);
}
