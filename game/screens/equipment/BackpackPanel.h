#pragma once
// The backpack window (least form): the lobby's router makes it once from the UI template
// "BackpackPanel", closed. Its tabs and lists come with the backpack's own issue.
//
//   LobbyMode::instance()->CreateBackpackPanel();
//   LobbyMode::instance()->backpackPanel->Close();
#include "platform/engine/Component.h"

class BackpackPanel : public platform::Component {
public:
    void Close() { Object().SetActive(false); }
};
