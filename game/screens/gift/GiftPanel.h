#pragma once
// The gift window. So far its opening and closing; the gift list comes with the gift screen.
//
//   window->Open(...);   // shown; Close() runs the callback with the window and hides it
#include "game/screens/ScreenWindow.h"

class GiftPanel : public ScreenWindow {
public:
    void Open();
};
