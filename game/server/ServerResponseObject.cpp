/*
 * Resets an outcome for reuse; it counts as failed until a reply arrives.
 */
#include "game/server/ServerResponseObject.h"

void ServerResponseObject::Init() {
    Result.clear();
    IsFailed = true;
    Status.reset();
    IsDisconnect = false;
}
