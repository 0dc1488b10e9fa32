#pragma once
// A check box or a toggle: an on/off value that a click flips. Toggles of the same non-zero group are
// exclusive: switching one on switches the others of the group off, and unless optionCanBeNone a click
// on the one that is on leaves it on. Changes run the onChange delegates with the new state as the
// event argument, unless set silently.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/EventAction.h"

namespace platform {

class WidgetBase;

class ToggleSwitch : public Component {
public:
    int group = 0;
    bool optionCanBeNone = false;
    // Shown (alpha 1) while on, hidden (alpha 0) while off; the tick of a check box.
    Handle<WidgetBase> activeSprite;
    std::vector<EventAction> onChange;
    static constexpr auto CopyMembers() { return CopyRemapped(&ToggleSwitch::activeSprite, &ToggleSwitch::onChange); }

    bool Value() const { return value_; }
    // With notification.
    void SetValue(bool state) { Set(state, true); }
    void Set(bool state, bool notify = true);

    // The toggle whose change is being reported, or null.
    static ToggleSwitch* Current();
    // The toggle of the group that is on (active and enabled ones only), or null.
    static ToggleSwitch* GetActiveToggle(int group);

    static void DeclareOperations(OperationTable& ops);

protected:
    void WhenWoken() override;

    void OnClick();

private:
    void ShowState();

    bool value_ = false;
};

}  // namespace platform
