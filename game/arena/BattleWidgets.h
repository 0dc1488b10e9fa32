#pragma once
// The battle page's small HUD pieces as the battle scene lays them out: the announcer's box, the combo
// counter, the singer's gauges and the team-mates' sync meter. Each registers itself when it wakes or
// starts; the room screen and the fighters reach them through their instances.
//
//   BuildBattleWidgets(*room->BattlePage);
namespace platform {
class SceneObject;
}

void BuildBattleWidgets(platform::SceneObject& battlePage);
