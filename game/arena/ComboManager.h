#pragma once
// The local player's combo counter: hits and the damage they took, gone 5 s after the last hit and never
// shown for a single hit. Registered when it starts; callers test GetInstance().
//
//   if (ComboManager* combo = ComboManager::GetInstance()) combo->Hit(-delta);
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "game/services/ui/TweenTransform.h"

class ComboManager : public platform::Component {
public:
    static constexpr float kComboSeconds = 5;

    platform::Handle<platform::TextLabel> Combo, DMG;
    platform::Handle<platform::SceneObject> Sprite;
    platform::Handle<TweenShake> Shake;
    float countdown = 0;
    int32_t hits = 0;
    int32_t dmg = 0;
    float CDLimit = 0;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&ComboManager::Combo, &ComboManager::DMG, &ComboManager::Sprite,
                                      &ComboManager::Shake);
    }

    static ComboManager* GetInstance();
    // One hit of the local player that took `damage` (positive) HP off its target.
    void Hit(int damage);
    // Shows or hides the decoration and both labels together.
    void SetEnable(bool b);

protected:
    void Start() override;
    void Update() override;
};
