#pragma once
// A bar showing a value from 0 to 1: the foreground widget is drawn up to the value along the fill
// direction (a filled sprite by its fill amount). The value setter clamps and notifies the onChange
// delegates, with the value as the event argument.
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/EventAction.h"

namespace platform {

class SceneObject;
class WidgetBase;

class ValueBar : public Component {
public:
    enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Handle<WidgetBase> foregroundWidget;
    Handle<WidgetBase> backgroundWidget;
    // Placed at the end of the filled part.
    Handle<SceneObject> thumb;
    FillDirection fillDirection = FillDirection::LeftToRight;
    // 0 or 1 for a continuous value; otherwise the value snaps to that many evenly spaced steps.
    int numberOfSteps = 0;
    std::vector<EventAction> onChange;
    static constexpr auto CopyMembers() {
        return CopyRemapped(&ValueBar::foregroundWidget, &ValueBar::backgroundWidget,
                            &ValueBar::thumb, &ValueBar::onChange);
    }
    // When a drag of the bar ends.
    std::function<void()> onDragFinished;

    float Value() const;
    void SetValue(float value);
    // The foreground's and background's alpha.
    float Alpha() const;
    void SetAlpha(float alpha);
    // Redraws the foreground and the thumb for the value.
    virtual void ForceUpdate();

    // The bar whose change is being reported, or null.
    static ValueBar* Current();

protected:
    void Start() override { ForceUpdate(); }

    // The value at a screen point, by the foreground's or background's rectangle.
    float ScreenToValue(Vector2 screen) const;
    bool IsInverted() const {
        return fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
    }
    bool IsHorizontal() const {
        return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
    }

    float value_ = 1;
};

}  // namespace platform
