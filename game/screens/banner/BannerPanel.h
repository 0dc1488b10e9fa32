#pragma once
// The lobby's banner window: shows itself and opens its strip; closing closes the strip and hides it.
//
//   panel->Open();
//   panel->Close();
#include "game/screens/ScreenWindow.h"
#include "platform/engine/Handle.h"

namespace platform {
class TemplateComponents;
}

class BannerView;

class BannerPanel : public ScreenWindow {
public:
    platform::Handle<BannerView> bannerView;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&BannerPanel::bannerView); }

    void Open();
    void Close();

    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
