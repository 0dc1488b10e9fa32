#pragma once
// Makes one copy of a template Time seconds after it is enabled, at its own world position and rotation
// with its local scale; again only after it is enabled again. Its copies do not go through the pool.
//
//   auto* spawner = marker->AddComponent<CreatePrefab>();
//   spawner->PrefabObject = dustTemplate->GetHandle();
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class CreatePrefab : public platform::Component {
public:
    platform::Handle<platform::SceneObject> PrefabObject;
    float Time = 1;
    float dTime = 0;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&CreatePrefab::PrefabObject),
                              platform::CopyFresh(&CreatePrefab::dTime));
    }

protected:
    void WhenEnabled() override { dTime = 0; }
    void Update() override;
};
