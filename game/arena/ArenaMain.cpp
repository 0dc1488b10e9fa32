#include "game/arena/ArenaMain.h"

#include "game/services/ui/SceneMessageBoxes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {
struct ArenaMainSlot {
    platform::Handle<ArenaMain> instance;
};
}  // namespace

ArenaMain* ArenaMain::Instance() {
    ArenaMain* arena = platform::Engine::Require().Single<ArenaMainSlot>().instance.Get();
    if (!arena || arena->Object().IsDestroyed()) return nullptr;
    return arena;
}

void ArenaMain::Awake() {
    platform::Engine::Require().Single<ArenaMainSlot>().instance = HandleOf<ArenaMain>();
    SceneMessageBoxes::Register(SceneMessageBoxes::Scene::Battle, *this);
}

void ArenaMain::UpdateShowOrNot(bool showEnemyName, bool showEnemyHP, bool showAllyName, bool showAllyNPCHP) {
    isShowEnemyName = showEnemyName;
    isShowEnemyHP = showEnemyHP;
    isShowAllyName = showAllyName;
    isShowAllyNPCHP = showAllyNPCHP;
}

void ArenaMain::QuitGame() {
    StopAllCoroutines();
}
