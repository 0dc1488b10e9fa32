#pragma once
// Detaches its object from its parent after the frame's updates, keeping the world pose, so an effect
// started on a moving object stays where it was started.
#include "platform/engine/Component.h"

class EscapeSelfApply : public platform::Component {
protected:
    void AfterUpdate() override;
};
