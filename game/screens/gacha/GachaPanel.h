#pragma once
// The lottery window. So far its opening and closing; the lotteries come with the lottery screen.
//
//   window->Open(...);   // shown; Close() runs the callback with the window and hides it
#include "game/screens/ScreenWindow.h"

class GachaPanel : public ScreenWindow {
public:
    void Open(CloseCallback closeCallback);
};
