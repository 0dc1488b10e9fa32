#include "game/realtime/ArenaPlayerNetwork.h"

void ArenaPlayerNetwork::Init() {}
