#pragma once
// Debug buttons of the effect test scene: the distortion-and-bloom effect's resolution and switches, the
// layer stack's bloom, distortion and blur layers, and two objects shown or hidden.
#include "platform/engine/Component.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

class TestFX : public platform::Component {
public:
    platform::Handle<platform::DistortionAndBloom> DistortionAndBloom;
    platform::Handle<platform::SceneObject> Boss;
    platform::Handle<platform::SceneObject> Scene;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&TestFX::DistortionAndBloom, &TestFX::Boss, &TestFX::Scene);
    }

    void Set1x();
    void SetHalf();
    void ToggleBloom();
    void ToggleDistortion();
    void ToggleBlur();
    void ToggleBoss();
    void ToggleScene();

    static void DeclareOperations(platform::OperationTable& ops);
};
