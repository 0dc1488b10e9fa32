#include "game/arena/ComboManager.h"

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

void ComboManager::Hit(int damage) {
    countdown = kComboSeconds;
    hits += 1;
    dmg += damage;
}

void ComboManager::Update() {
    if (countdown > 0) {
        countdown -= platform::Engine::Require().GetTime().DeltaTime();
        return;
    }
    hits = 0;
    dmg = 0;
}
