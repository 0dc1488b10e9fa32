#pragma once
// Reports a horizontal swipe on its UI object, a drag whose release lies at least minSwipeDist screen
// units left or right of the press, as a named message to a receiver (its own object unless one is set).
// Vertical movement is ignored; a press released without any drag notification is no swipe.
//
//   auto* s = page->AddComponent<SwipeDetector>();
//   s->eventReceiver = book->GetHandle();   // book's components get "OnSlideLeft" / "OnSlideRight"
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

class SwipeDetector : public platform::Component {
public:
    platform::Handle<platform::SceneObject> eventReceiver;
    std::string slideLeftFunctionName = "OnSlideLeft";
    std::string slideRightFunctionName = "OnSlideRight";
    float minSwipeDist = 50;
    platform::Vector2 mLastTouchPosition;
    bool mHasMoved = false;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            platform::CopyRemapped(&SwipeDetector::eventReceiver),
            platform::CopyFresh(&SwipeDetector::mLastTouchPosition, &SwipeDetector::mHasMoved));
    }

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void Start() override;

private:
    void OnPress(bool pressed);
    void OnDrag(platform::Vector2 delta);
};
