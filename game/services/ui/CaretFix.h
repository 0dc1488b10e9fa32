#pragma once
// Makes the text cursor of a canvas input field visible: a frame after it starts (when the field has
// made its caret), it gives the caret child the canvas's default material with a plain white texture.
//
//   nameField->AddComponent<CaretFix>();   // the field on the same object
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class InputField;
}

class CaretFix : public platform::Component {
public:
    // Its own object's field when not set.
    platform::Handle<platform::InputField> inputField;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&CaretFix::inputField); }

protected:
    platform::Task StartTask() override;
};
