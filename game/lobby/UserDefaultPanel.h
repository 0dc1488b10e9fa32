#pragma once
// The room's top bar: the player's name, level and its experience bar, rank title, action points with
// the countdown to the next refresh, gold and gems, and the gem-shop button. While shown it redraws
// once a second from the player cache; when the countdown runs out it asks the game server for the
// account record again (once, without retrying), so that the server's point count shows. The countdown
// survives closing; it only runs while the bar is shown. The router makes it once from the room's scene
// template under its default window group and opens it after every player-data refresh.
//
//   panel->Open();    // reads the settings, redraws and shows
//   panel->Close();
#include "platform/engine/Component.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class TextLabel;
class DragSlider;
}  // namespace platform

class UserDefaultPanel : public platform::Component {
public:
    static constexpr int kDefaultRecoverAPInterval = 180;

    platform::Handle<platform::TextLabel> userName;
    platform::Handle<platform::TextLabel> actionPoint;
    platform::Handle<platform::TextLabel> level;
    platform::Handle<platform::TextLabel> rank;
    platform::Handle<platform::TextLabel> gold;
    platform::Handle<platform::TextLabel> gem;
    platform::Handle<platform::DragSlider> experience;

    int playerExpCurve = 0;
    int recoverAPInterval = kDefaultRecoverAPInterval;
    // On apTimer's clock; 0 until first set.
    double nextRecoverAPTime = 0;
    double secondsTimer = 0;
    double apTimer = 0;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&UserDefaultPanel::userName, &UserDefaultPanel::actionPoint,
                                      &UserDefaultPanel::level, &UserDefaultPanel::rank, &UserDefaultPanel::gold,
                                      &UserDefaultPanel::gem, &UserDefaultPanel::experience);
    }

    void Open();
    void Close();
    // Action points, then the player's name, level and rank, then the currencies.
    void UpdateAllUI();
    // Each group keeps its texts without its record.
    void UpdateAPUI();
    void UpdatePlayerInfoUI();
    void UpdateCurrency();
    // The gem shop is not open yet: the room's box says so.
    void OpenGemShopPanel();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void Update() override;
};
