#pragma once
// Switches a camera's fast bloom on and off from a button.
//
//   hotel->myBloomScript = camera->GetComponent<platform::SimpleBloom>()->HandleOf<platform::SimpleBloom>();
//   hotel->SwitchBloom();
#include "platform/engine/Component.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Handle.h"

class HotelController : public platform::Component {
public:
    platform::Handle<platform::SimpleBloom> myBloomScript;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&HotelController::myBloomScript); }

    void SwitchBloom() {
        if (platform::SimpleBloom* bloom = myBloomScript.Get()) bloom->SetEnabled(!bloom->Enabled());
    }
};
