/*
 * Compares where a finger went down with where it was lifted and sends a message by name. OnPress
 * stores the start and judges at the release; OnDrag only notes that there was movement.
 */
#include "game/services/ui/SwipeDetector.h"

#include <cmath>

#include "platform/ui/WidgetCamera.h"

void SwipeDetector::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnPress", &SwipeDetector::OnPress);
    ops.Add("OnDrag", &SwipeDetector::OnDrag);
}

void SwipeDetector::Start() {
    if (!eventReceiver) eventReceiver = Object().GetHandle();
}

void SwipeDetector::OnPress(bool pressed) {
    if (!Enabled()) return;
    platform::Vector2 at = platform::WidgetCamera::LastTouchPosition();
    if (pressed) {
        mHasMoved = false;
        mLastTouchPosition = at;
        return;
    }
    if (!mHasMoved) return;
    mHasMoved = false;
    float dx = at.x - mLastTouchPosition.x;
    // The limit itself counts: at 50, a dx of -50 sends the left message, while 49 sends nothing.
    if (std::fabs(dx) < minSwipeDist) return;
    const std::string& message = dx < 0 ? slideLeftFunctionName : slideRightFunctionName;
    platform::SceneObject* receiver = eventReceiver.Get();
    if (receiver && !message.empty()) receiver->CallNamed(message);
}

void SwipeDetector::OnDrag(platform::Vector2) {
    if (Enabled()) mHasMoved = true;
}
