#pragma once
// The command-line parser lives with the platform layer, so that the client reads its flags the same way.
#include "platform/core/Flags.h"
