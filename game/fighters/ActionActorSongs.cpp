// Singing, the song slots and song casts.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareSongOperations(platform::OperationTable&) {}
