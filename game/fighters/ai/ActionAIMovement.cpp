// Movement strategies, flocking and steering of the AI.
#include "game/fighters/ai/ActionAI.h"
