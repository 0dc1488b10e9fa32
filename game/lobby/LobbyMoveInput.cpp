/*
 * Connects each on-screen pad to its widget's press handler and passes the held state on. Start
 * registers the handler, which calls pressEvent; that stores the pad's own flag first and then
 * sets CanMove or CanLook on the lobby, if there is one.
 */
#include "game/lobby/LobbyMoveInput.h"

#include "game/lobby/LobbyMain.h"
#include "platform/ui/TouchHandlers.h"

namespace {

// The pad's own widget takes the press handler over, so one pad never answers for another.
template <typename Pad>
void Listen(Pad& pad) {
    // The handler holds a handle, not a reference, so a press that comes after the pad is gone
    // does nothing.
    platform::Handle<Pad> self = pad.template HandleOf<Pad>();
    platform::TouchHandlers::Get(pad.Object())->onPress.Set([self](platform::SceneObject& go, bool state) {
        if (Pad* live = self.Get()) live->pressEvent(go, state);
    });
}

}  // namespace

void OnPressForLobbyMove::Start() {
    Listen(*this);
}

void OnPressForLobbyMove::pressEvent(platform::SceneObject&, bool state) {
    isPress = state;
    if (LobbyMain* lobby = LobbyMain::Instance()) lobby->CanMove = state;
}

void OnPressForLobbyLook::Start() {
    Listen(*this);
}

void OnPressForLobbyLook::pressEvent(platform::SceneObject&, bool state) {
    isPress = state;
    if (LobbyMain* lobby = LobbyMain::Instance()) lobby->CanLook = state;
}
