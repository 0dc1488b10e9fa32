#pragma once
// The quest overview: the areas and their progress. So far its registration, opening and closing; the
// area list comes with the quest screens.
//
//   if (QuestOverview* overview = QuestOverview::Registered()) overview->Open(nullptr);
#include "game/screens/ScreenWindow.h"

class QuestOverview : public ScreenWindow {
public:
    // The room's overview, registered when it wakes; null without one.
    static QuestOverview* Registered();
    void Open(CloseCallback closeCallback);

protected:
    void Awake() override;
};
