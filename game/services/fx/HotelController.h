#pragma once
// Switches a camera's fast bloom on and off from a button.
//
//   hotel->myBloomScript = camera->GetComponent<platform::FastBloom>()->HandleOf<platform::FastBloom>();
//   hotel->SwitchBloom();
#include "platform/engine/Component.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Handle.h"

class HotelController : public platform::Component {
public:
    platform::Handle<platform::FastBloom> myBloomScript;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&HotelController::myBloomScript); }

    void SwitchBloom() {
        if (platform::FastBloom* bloom = myBloomScript.Get()) bloom->SetEnabled(!bloom->Enabled());
    }
};
