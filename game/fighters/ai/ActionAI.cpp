// The AI cycle: conditions, strategies, targets and casting.
#include "game/fighters/ai/ActionAI.h"
