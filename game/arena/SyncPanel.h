#pragma once
// The team-mates' sing meter: a team-mate singer's sync rate in per cent, counted up one point per frame
// to the last rate given. Registered when it wakes; the entry point does nothing while no panel exists.
//
//   SyncPanel::Show(0);    // shown at "0%"; a negative rate hides it
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include "platform/ui/TextLabel.h"

class SyncPanel : public platform::Component {
public:
    platform::Handle<platform::TextLabel> Sync;
    int syncRate = 0;
    int fakeSyncRate = 0;

    static SyncPanel* GetInstance();
    static void Show(int sync);

    static constexpr auto CopyMembers() { return platform::CopyRemapped(&SyncPanel::Sync); }

protected:
    void WhenWoken() override;
    void Update() override;
};
