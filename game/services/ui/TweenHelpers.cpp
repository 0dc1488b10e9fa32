/*
 * Blends `from` and `to` without clamping; the finishing update clears the flag so the next run
 * draws again.
 */
#include "game/services/ui/TweenHelpers.h"

#include "platform/engine/Engine.h"

void TweenRandomAxis::OnUpdate(float factor, bool isFinished) {
    if (isRandom && !mHasChanged) {
        to = platform::Engine::Require().Random().Range(-to, to);
        mHasChanged = true;
    }
    WriteValue((1 - factor) * from + factor * to);
    if (isFinished) mHasChanged = false;
}
