/*
 * Turns press and release of the object into down and up of one virtual button.
 */
#include "game/services/ui/OnPress.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/VirtualInput.h"
#include "platform/ui/TouchHandlers.h"

void OnPress::Start() {
    // The handler holds a handle instead of `this`, so a press arriving after this component is
    // gone does nothing.
    platform::Handle<OnPress> self = HandleOf<OnPress>();
    platform::TouchHandlers::Get(Object())->onPress.Set([self](platform::SceneObject&, bool pressed) {
        if (OnPress* button = self.Get()) button->Pressed(pressed);
    });
}

void OnPress::Pressed(bool pressed) {
    isPress = pressed;
    if (pressed)
        platform::VirtualInput::SetButtonDown(Name);
    else
        platform::VirtualInput::SetButtonUp(Name);
}
