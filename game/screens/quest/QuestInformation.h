#pragma once
// The stage information window of the quest screens. So far the story a stage plays: the story window
// over the room, whose closing brings the room's interface and the quest overview back; the stage details
// and the battle entries come with the quest screens.
//
//   questInformation->StartEventMode(stageRow);
#include "game/data/tables/StageInfoData.h"
#include "platform/engine/Component.h"

class QuestInformation : public platform::Component {
public:
    // Plays the row's `story`; nothing without a room router.
    void StartEventMode(const StageInfoData::StageInfoDataInfo& stage);
};
