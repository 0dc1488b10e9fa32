#pragma once
// The backpack window (least form): the lobby's router makes it once from the UI template
// "BackpackPanel", closed, and opens it with a close callback. Its tabs and lists come with the
// backpack's own issue.
//
//   LobbyMode::instance()->CreateBackpackPanel();
//   LobbyMode::instance()->backpackPanel->Open(nullptr, ScreenWindow::kKeepDepth, "");
#include <string>
#include <utility>

#include "game/screens/ScreenWindow.h"

class BackpackPanel : public ScreenWindow {
public:
    // The close text is for the close button, which comes with the backpack's lists.
    void Open(CloseCallback closeCallback, int depth, const std::string& /*closeText*/) {
        OpenWindow(std::move(closeCallback), depth, false);
    }
};
