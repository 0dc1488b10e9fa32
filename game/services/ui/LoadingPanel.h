#pragma once
// The busy overlay: screens open it before a server request and close it in the request's callback.
// Openings are counted, so overlapping requests hold it up until the last one ends. It fades in and out
// over panelOpenSpeed seconds by tweening the alpha of the panel on its own object.
//
// An Open that arrives while the overlay fades out stops that fade and fades back in from the alpha
// reached, so the overlay is up whenever the counter is above 0.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/tween/ValueTween.h"

namespace platform {
class WidgetPanel;
}

class LoadingPanel : public platform::Component {
public:
    // Seconds of a whole fade.
    float panelOpenSpeed = 0.25f;
    int openCounter = 0;
    // A copy takes the settings, never the count or a fade under way.
    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&LoadingPanel::openCounter, &LoadingPanel::_myPanel, &LoadingPanel::fade_,
                                   &LoadingPanel::closing_);
    }

    void Open();
    // A close without a matching open leaves the counter at 0.
    void Close();

    // The panel on this object, found on first use and kept; null when there is none.
    platform::WidgetPanel* myPanel();
    // A fade in either direction is under way.
    bool IsFading() const;

private:
    void OpenPanel();
    void ClosePanel();
    void KillFade();
    // Tweens the panel's alpha to `alpha` over `seconds`; `hideAtEnd` deactivates the object when it ends.
    void Fade(float alpha, float seconds, bool hideAtEnd);

    platform::Handle<platform::WidgetPanel> _myPanel;
    std::weak_ptr<platform::FloatTween> fade_;
    bool closing_ = false;
};
