#pragma once
// The banner window. So far its opening and closing; the banner view comes with the banner screen.
//
//   window->Open(...);   // shown; Close() runs the callback with the window and hides it
#include "game/screens/ScreenWindow.h"

class BannerPanel : public ScreenWindow {
public:
    void Open();
};
