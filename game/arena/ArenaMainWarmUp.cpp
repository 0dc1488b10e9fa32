// The battle controller's warm-up: entering the stage, spawning the fighters, readiness and the start.
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "platform/core/Log.h"

void ArenaMain::SendEnterBattle() {
    ArenaCalls::Send<"Arena_GameWarmUp">(*this);
}

platform::Task ArenaMain::ReadyToGo() {
    isReadyToGo = true;
    co_return;
}
