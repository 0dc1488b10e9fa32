#pragma once
// The local player's combo counter: hits and the damage they took, gone 5 s after the last hit.
// Registered when it starts; callers test GetInstance(). So far the counting; its labels, shake and
// showing come with the battle HUD's widgets.
//
//   if (ComboManager* combo = ComboManager::GetInstance()) combo->Hit(-delta);
#include <cstdint>

#include "platform/engine/Component.h"

class ComboManager : public platform::Component {
public:
    static constexpr float kComboSeconds = 5;

    float countdown = 0;
    int32_t hits = 0;
    int32_t dmg = 0;

    static ComboManager* GetInstance();
    // One hit of the local player that took `damage` (positive) HP off its target.
    void Hit(int damage);

protected:
    void Start() override;
    void Update() override;
};
