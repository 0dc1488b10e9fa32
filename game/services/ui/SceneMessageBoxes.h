#pragma once
// The message boxes of the room and the battle, registered by their scene controllers while they are
// loaded, so that lower layers (the server operations) show their notices in the scene's own box without
// knowing those scenes. The box is asked of the controller each time, so it may be set after the
// controller woke; a destroyed controller has none.
//
//   void LobbyMode::WhenWoken() { SceneMessageBoxes::Register(SceneMessageBoxes::Scene::Room, *this); }
//   if (MsgBoxPanel* box = SceneMessageBoxes::Current()) box->Show(title, text);
#include <functional>

#include "game/services/ui/MsgBoxPanel.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class SceneMessageBoxes {
public:
    enum class Scene { Room, Battle };

    // The controller's `msgBoxPanel` (a Handle<MsgBoxPanel>) answers for the scene from now on.
    template <typename Controller>
    static void Register(Scene scene, Controller& controller) {
        platform::Handle<Controller> handle = controller.template HandleOf<Controller>();
        Set(scene, [handle]() -> MsgBoxPanel* {
            Controller* c = handle.Get();
            return c && !c->Object().IsDestroyed() ? c->msgBoxPanel.Get() : nullptr;
        });
    }
    // Null while the scene is not loaded or its box is gone.
    static MsgBoxPanel* Of(Scene scene);
    // The battle's box while a battle is loaded, else the room's.
    static MsgBoxPanel* Current();

private:
    static void Set(Scene scene, std::function<MsgBoxPanel*()> box);
};
