// The battle controller's part in buffs: aura hand-outs by fighter name and the HUD's buff icons.
#include "game/arena/ArenaMain.h"
#include "game/fighters/ActionActor.h"

void ArenaMain::AddBuff(const std::string&, const std::string&, int) {}
void ArenaMain::RemoveBuff(const std::string&, const std::string&, int) {}
void ArenaMain::RefreshBuffUI(int, ActionActor&) {}
