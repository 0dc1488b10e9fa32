#pragma once
// The room and battle screen. So far only its registration, which the battle tips test for; its widgets,
// skill buttons and pages come with the arena screens.
//
//   if (!UIGameRoom::GetInstance()) return;
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class UIGameRoom : public platform::Component {
public:
    // Registered when its object wakes; null when the screen is absent.
    static UIGameRoom* GetInstance();

    // The floating-number template and the battle page that holds boards and numbers.
    std::shared_ptr<platform::SceneObject> DamagePrefab;
    platform::Handle<platform::SceneObject> BattlePage;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&UIGameRoom::BattlePage); }

protected:
    void Awake() override;
};
