#pragma once
// Picks the UI root's design height for a design width of 640 from the screen's shape (height over
// width): 1136 from 16:9 up, 1024 from 16:10, 960 from 3:2, else 854; then fits the root by height or
// width so that the design fills the screen. Applied when its object is created; ApplyChange may be
// called again after the screen changes. Only a root scaled for mobiles takes the size; the panel on the
// same object always gets the root's clip region.
//
//   auto* m = uiRoot->AddComponent<UIRootMobile>();   // applies at once
//   m->ActualHeight();                                // the root's manual height
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class WidgetRoot;
}

class UIRootMobile : public platform::Component {
public:
    float width = 640;
    float height = 1136;
    bool fixedTo16_9 = false;
    bool fixedTo16_10 = false;
    platform::Handle<platform::WidgetRoot> uiRoot;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&UIRootMobile::uiRoot); }

    int ActualHeight() const;
    float ActualWidth() const;

    void ApplyChange();

protected:
    void WhenWoken() override { ApplyChange(); }
};
