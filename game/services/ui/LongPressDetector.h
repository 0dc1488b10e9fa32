#pragma once
// Tells a long press (LONG_PRESS_TIME of game time without moving) from a click on its UI object and
// reports long press, long release and click as named messages to a receiver (its own object unless one
// is set). A press always switches the touch's click off; only a release before the long press fired
// gives the click back to the toolkit's usual movement rule, so no click follows a long press.
//
//   auto* d = icon->AddComponent<LongPressDetector>();
//   d->longReleaseFunctionName = "OnLongRelease";   // "" sends nothing
//   d->SetClickFuncName("OnIconClick");
//   LongPressDetector::SetGlobalEnabled(false);      // every detector ignores presses
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

class LongPressDetector : public platform::Component {
public:
    static constexpr float LONG_PRESS_TIME = 0.5f;
    static constexpr float CANCEL_PRESS_DISTANCE = 1;

    // The class-wide switch of the current engine; true at start.
    static bool GlobalEnabled();
    static void SetGlobalEnabled(bool enabled);

    platform::Handle<platform::SceneObject> eventReceiver;
    std::string longPressFunctionName = "OnLongPress";
    std::string longReleaseFunctionName;
    std::string clickFunctionName;
    bool noDelay = false;
    platform::Vector2 mTouchPosition;
    bool triggered = false;
    bool isDrag = false;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&LongPressDetector::eventReceiver),
                              platform::CopyFresh(&LongPressDetector::mTouchPosition,
                                                  &LongPressDetector::triggered, &LongPressDetector::isDrag));
    }

    void SetClickFuncName(std::string name) { clickFunctionName = std::move(name); }

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void Start() override;

private:
    void OnPress(bool pressed);
    void OnDrag(platform::Vector2 delta);
    void OnClick();
    void LongPressStep();
    void Send(const std::string& message);
};
