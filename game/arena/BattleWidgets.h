#pragma once
// The battle page's small HUD pieces as the battle scene lays them out: the announcer's box, the combo
// counter, the singer's gauges and the team-mates' sync meter. Each registers itself when it wakes or
// starts; the room screen and the fighters reach them through their instances. The singer's beat-timing
// panel and the cast-power panel it opens are reached through the controller instead.
//
//   BuildBattleWidgets(*room->BattlePage);
//   arena->MusicGameMain = BuildSingerPanels(*room->BattlePage);
#include "platform/engine/Handle.h"

namespace platform {
class SceneObject;
}
class Clicker;

void BuildBattleWidgets(platform::SceneObject& battlePage);
// Both closed: the controller opens the beat-timing panel when the own singer starts a song, and its cast
// button opens the cast-power panel.
platform::Handle<Clicker> BuildSingerPanels(platform::SceneObject& battlePage);
