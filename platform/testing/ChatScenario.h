#pragma once
// One chat scenario over whatever carries the rig's service (in-process or ENet), with three clients:
// subscriptions with a refused name, lines on the lobby channel and on a joined one reaching every
// subscriber with the sender's echo, private messages both ways with their channel names, presence of
// registered friends through a change and a disconnection, and leaving a channel. Answers "" when
// every step held, else what went wrong.
//
//   ChatRig rig(3, "127.0.0.1:" + std::to_string(port));
//   EXPECT_EQ(RunChatScenario(rig), "");
#include <string>

#include "platform/testing/ChatRig.h"

namespace platform::testing {

std::string RunChatScenario(ChatRig& rig);

}  // namespace platform::testing
