#pragma once
// The room's top bar, in its least form: the player's name and the two currencies, redrawn from the
// player cache each time it opens. The router makes it once from the room's scene template under its
// default window group and opens it after every player-data refresh.
//
//   panel->Open();    // redraws and shows
//   panel->Close();
#include "platform/engine/Component.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"

namespace platform {
class UILabel;
}

class UserDefaultPanel : public platform::Component {
public:
    platform::Handle<platform::UILabel> userName;
    platform::Handle<platform::UILabel> gold;
    platform::Handle<platform::UILabel> gem;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&UserDefaultPanel::userName, &UserDefaultPanel::gold, &UserDefaultPanel::gem);
    }

    void Open();
    void Close();
    void UpdateAllUI();
    // Each group keeps its texts without its record.
    void UpdatePlayerInfoUI();
    void UpdateCurrency();
};
