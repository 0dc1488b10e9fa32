#pragma once
// The room and battle screen. So far only its registration, which the battle tips test for; its widgets,
// skill buttons and pages come with the arena screens.
//
//   if (!UIGameRoom::GetInstance()) return;
#include "platform/engine/Component.h"

class UIGameRoom : public platform::Component {
public:
    // Registered when its object wakes; null when the screen is absent.
    static UIGameRoom* GetInstance();

protected:
    void Awake() override;
};
