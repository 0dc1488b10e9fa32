#pragma once
// The daily and weekly tasks window. So far its opening at a depth and closing; the task list comes
// with the task screen.
//
//   window->Open(...);   // shown; Close() runs the callback with the window and hides it
#include "game/screens/ScreenWindow.h"

class TaskPanel : public ScreenWindow {
public:
    void Open(CloseCallback closeCallback, int depth);
};
