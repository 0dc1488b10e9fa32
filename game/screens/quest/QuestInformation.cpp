#include "game/screens/quest/QuestInformation.h"

#include "game/lobby/LobbyMode.h"
#include "game/screens/quest/QuestOverview.h"
#include "platform/core/Log.h"

void QuestInformation::StartEventMode(const StageInfoData::StageInfoDataInfo& stage) {
    LobbyMode* lobby = LobbyMode::instance();
    if (!lobby) {
        platform::Log::Warning("QuestInformation: no room to play the story \"" + stage.story + "\" in");
        return;
    }
    // The router makes the story window from "EventMode" and hides the room's interface; on closing it
    // shows the interface again, and the quest overview follows.
    lobby->OpenEventMode(stage.story, [] {
        if (QuestOverview* overview = QuestOverview::Registered()) overview->Open(nullptr);
    });
}
