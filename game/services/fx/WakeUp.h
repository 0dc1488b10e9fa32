#pragma once
// Shows a part of an effect Time seconds after the effect is enabled, with a random pitch for its sound
// when it has one. Copies of one Group (above 0) enabled within 0.1 s of the group's last recorded
// enabling stay silent and never show their part, so a burst of identical effects plays its sound once.
// The record is shared by every copy for the whole run (one per engine) and never cleared.
//
//   auto* w = effect->AddComponent<WakeUp>();
//   w->WakeUpObject = sparks->GetHandle();   // hidden now, shown after w->Time
//   w->Group = 5;  w->PitchRandom = 0.1f;
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class WakeUp : public platform::Component {
public:
    // Within this many seconds of a group's recorded time, another copy of the group stays silent.
    static constexpr double kGroupWindow = 0.1;

    platform::Handle<platform::SceneObject> WakeUpObject;
    float Time = 1;
    float PitchRandom = 0;
    int Group = 0;
    float dTime = 0;
    bool dontWakeUpSound = false;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&WakeUp::WakeUpObject),
                              platform::CopyFresh(&WakeUp::dTime, &WakeUp::dontWakeUpSound));
    }

    // The engine time at which the group was last recorded; negative when it never was.
    static double RecordedTime(int group);

protected:
    void WhenEnabled() override;
    void Update() override;
};
