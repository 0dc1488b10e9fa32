#pragma once
// One battle-room scenario over whatever carries the rig's service (in-process, simulated or ENet):
// three players meet in the lobby, one opens a filtered stage room, the others find it by random
// join with the stage filter, everybody streams a fighter, calls go to all, and the master client
// leaves while the views stream. Answers "" when every step held, else what went wrong.
//
//   MultiplayerRig rig(3, "127.0.0.1:" + std::to_string(port));
//   EXPECT_EQ(RunBattleRoomScenario(rig), "");
#include <string>

#include "platform/testing/MultiplayerRig.h"

namespace platform::testing {

std::string RunBattleRoomScenario(MultiplayerRig& rig);

}  // namespace platform::testing
