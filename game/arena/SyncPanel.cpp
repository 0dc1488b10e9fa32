#include "game/arena/SyncPanel.h"

void SyncPanel::Show(int) {}
