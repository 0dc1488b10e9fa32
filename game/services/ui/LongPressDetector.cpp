/*
 * Turns the toolkit's press, drag and click notifications into named messages for one receiver.
 * OnPress schedules LongPressStep, OnDrag marks the press as moved, and the release branch of
 * OnPress reads triggered to choose between a long release and handing the click back. The on/off
 * switch lives in the current engine rather than in a static.
 */
#include "game/services/ui/LongPressDetector.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/UISystem.h"

using platform::WidgetCamera;
using platform::UIClickNotification;

namespace {
constexpr const char* kLongPressStep = "LongPressDetector.LongPressStep";

struct LongPressSwitch {
    bool enabled = true;
};
}  // namespace

bool LongPressDetector::GlobalEnabled() {
    return platform::Engine::Require().Single<LongPressSwitch>().enabled;
}

void LongPressDetector::SetGlobalEnabled(bool enabled) {
    platform::Engine::Require().Single<LongPressSwitch>().enabled = enabled;
}

void LongPressDetector::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnPress", &LongPressDetector::OnPress);
    ops.Add("OnDrag", &LongPressDetector::OnDrag);
    ops.Add("OnClick", &LongPressDetector::OnClick);
    ops.Add(kLongPressStep, &LongPressDetector::LongPressStep);
}

void LongPressDetector::Start() {
    if (!eventReceiver) eventReceiver = Object().GetHandle();
}

void LongPressDetector::OnPress(bool pressed) {
    if (!GlobalEnabled() || !Enabled()) return;
    platform::UITouch* touch = WidgetCamera::CurrentTouch();
    if (pressed) {
        mTouchPosition = WidgetCamera::LastTouchPosition();
        isDrag = false;
        triggered = false;
        if (touch) touch->clickNotification = UIClickNotification::None;
        if (noDelay) {
            LongPressStep();
        } else {
            // Drops a step left over from an earlier press, which would otherwise fire too early
            // for this one.
            CancelCallsLater(kLongPressStep);
            CallLater(kLongPressStep, LONG_PRESS_TIME);
        }
        return;
    }
    if (triggered) {
        Send(longReleaseFunctionName);
        return;
    }
    CancelCallsLater(kLongPressStep);
    if (touch) touch->clickNotification = UIClickNotification::BasedOnDelta;
}

void LongPressDetector::OnDrag(platform::Vector2) {
    platform::Vector2 at = WidgetCamera::LastTouchPosition();
    // Measured from the press point, not from the delta passed in: (1, 0) gives 1 and keeps the
    // press, (1, 1) gives 2 and cancels it. isDrag then stays set until the next press.
    if (std::fabs(at.x - mTouchPosition.x) + std::fabs(at.y - mTouchPosition.y) > CANCEL_PRESS_DISTANCE)
        isDrag = true;
}

void LongPressDetector::OnClick() {
    Send(clickFunctionName);
}

void LongPressDetector::LongPressStep() {
    // triggered stays false on this path, so the release can still become a click.
    if (isDrag || longPressFunctionName.empty()) return;
    Send(longPressFunctionName);
    triggered = true;
}

void LongPressDetector::Send(const std::string& message) {
    if (message.empty()) return;
    if (platform::SceneObject* receiver = eventReceiver.Get()) receiver->CallNamed(message);
}
