#pragma once
// The shop. So far its opening and closing; the goods come with the shop screen.
//
//   window->Open(...);   // shown; Close() runs the callback with the window and hides it
#include "game/screens/ScreenWindow.h"

class ShopPanel : public ScreenWindow {
public:
    void Open(CloseCallback closeCallback);
};
