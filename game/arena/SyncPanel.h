#pragma once
// The team-mates' sing meter. So far only its entry point, which does nothing while no panel exists; the
// panel itself comes with the songs.
//
//   SyncPanel::Show(0);    // shown at 0; negative hides it
class SyncPanel {
public:
    static void Show(int percent);
};
