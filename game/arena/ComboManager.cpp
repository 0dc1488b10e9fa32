/*
 * Keeps a running combo on a countdown that each Hit refills and Update drains. Hit only adds up
 * and rewrites the texts; Update shows the pieces from the second hit on, and clears the sums and
 * hides them once the time is up.
 */
#include "game/arena/ComboManager.h"

#include <string>

#include "platform/engine/Engine.h"

namespace {
struct ComboManagerSlot {
    platform::Handle<ComboManager> ins;
};
}  // namespace

ComboManager* ComboManager::GetInstance() {
    platform::Engine* engine = platform::Engine::Current();
    auto* slot = engine ? engine->Find<ComboManagerSlot>() : nullptr;
    return slot ? slot->ins.Get() : nullptr;
}

void ComboManager::Start() {
    platform::Engine::Require().Single<ComboManagerSlot>().ins = HandleOf<ComboManager>();
}

void ComboManager::SetEnable(bool b) {
    if (platform::SceneObject* sprite = Sprite.Get()) sprite->SetActive(b);
    if (platform::TextLabel* label = Combo.Get()) label->Object().SetActive(b);
    if (platform::TextLabel* label = DMG.Get()) label->Object().SetActive(b);
}

void ComboManager::Hit(int damage) {
    // Restarts the full time instead of adding to it: hits at 0 s and 4 s keep the combo until 9
    // s.
    countdown = kComboSeconds;
    if (TweenShake* shake = Shake.Get()) shake->Toggle();
    hits += 1;
    dmg += damage;
    if (platform::TextLabel* label = Combo.Get()) label->SetText(std::to_string(hits));
    if (platform::TextLabel* label = DMG.Get()) label->SetText(std::to_string(dmg));
}

void ComboManager::Update() {
    if (countdown > 0) {
        // A single hit is no combo.
        if (hits > 1) SetEnable(true);
        countdown -= static_cast<float>(platform::Engine::Require().GetTime().DeltaTime());
        return;
    }
    // Repeated on every idle frame, so the next Hit starts again from 1.
    hits = 0;
    dmg = 0;
    SetEnable(false);
}
