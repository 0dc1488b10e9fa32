/*
 * Shows and hides the busy overlay by fading its panel's alpha, driven by a count of open
 * requests. Open and Close change the count first and then call OpenPanel or ClosePanel, which
 * decide whether a fade is needed. fade_ tracks the latest fade and closing_ tells whether it ends
 * in hiding, which lets an Open turn a fade-out around.
 */
#include "game/services/ui/LoadingPanel.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/WidgetPanel.h"

using platform::WidgetPanel;

void LoadingPanel::Open() {
    openCounter += 1;
    if (openCounter >= 1) OpenPanel();
}

void LoadingPanel::Close() {
    openCounter -= 1;
    if (openCounter <= 0) {
        openCounter = 0;
        ClosePanel();
    }
}

WidgetPanel* LoadingPanel::myPanel() {
    // The search runs again whenever the kept handle is empty, so a missing panel is looked for on
    // each call.
    if (!_myPanel)
        if (auto* panel = GetComponent<WidgetPanel>()) _myPanel = panel->HandleOf<WidgetPanel>();
    return _myPanel.Get();
}

bool LoadingPanel::IsFading() const {
    auto fade = fade_.lock();
    return fade && fade->IsActive();
}

void LoadingPanel::OpenPanel() {
    WidgetPanel* panel = myPanel();
    if (!panel) {
        platform::Log::Warning("Cannot find panel");
        return;
    }
    if (closing_ && IsFading()) {
        // Left running, the fade-out would hide the overlay while a request still holds it open.
        float alpha = panel->Alpha();
        KillFade();
        // Only the remaining way is timed: from alpha 0.4 the fade takes 0.6 * 0.25 = 0.15 s.
        Fade(1, panelOpenSpeed * (1 - alpha), false);
        return;
    }
    // Already up or fading in, so a further open only raises the count.
    if (Object().ActiveInHierarchy()) return;
    // Cleared before activation, so the overlay does not appear at an old alpha.
    panel->SetAlpha(0);
    Object().SetActive(true);
    Fade(1, panelOpenSpeed, false);
}

void LoadingPanel::ClosePanel() {
    WidgetPanel* panel = myPanel();
    if (!panel) {
        platform::Log::Warning("Cannot find panel");
        return;
    }
    if (!Object().ActiveInHierarchy()) return;
    KillFade();
    panel->SetAlpha(1);
    Fade(0, panelOpenSpeed, true);
}

void LoadingPanel::KillFade() {
    if (auto fade = fade_.lock(); fade && fade->IsActive()) fade->Kill(false);
    fade_.reset();
    closing_ = false;
}

void LoadingPanel::Fade(float alpha, float seconds, bool hideAtEnd) {
    // Callers go through myPanel() first, which fills this handle. The tween captures the handle,
    // not a pointer, so a panel destroyed during the fade is skipped.
    platform::Handle<WidgetPanel> panel = _myPanel;
    auto tween = platform::TweenManager::Of(platform::Engine::Require())
                     .To<float>([panel] { return panel ? panel->Alpha() : 0.0f; },
                                [panel](float a) {
                                    if (panel) panel->SetAlpha(a);
                                },
                                alpha, seconds);
    tween->SetTarget(Object());
    if (hideAtEnd) {
        auto self = HandleOf<LoadingPanel>();
        tween->OnComplete([self] {
            if (!self) return;
            self->closing_ = false;
            self->Object().SetActive(false);
        });
    }
    fade_ = tween;
    closing_ = hideAtEnd;
}
