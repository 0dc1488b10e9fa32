#include "game/lobby/LobbyMain.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace {

struct LobbyMainState {
    platform::Handle<LobbyMain> instance;
};

LobbyMainState& State() {
    return platform::Engine::Require().Single<LobbyMainState>();
}

}  // namespace

LobbyMain* LobbyMain::Instance() {
    LobbyMain* lobby = State().instance.Get();
    if (!lobby || lobby->Object().IsDestroyed()) return nullptr;
    return lobby;
}

void LobbyMain::Awake() {
    State().instance = HandleOf<LobbyMain>();
}

void LobbyMain::OnVisiblePlayerCountChanged(int visiblePlayerCount) {
    visiblePlayerCount_ = visiblePlayerCount;
}
