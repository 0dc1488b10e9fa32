#pragma once
// The spectator's camera, added to the battle controller's object when the local player watches (team
// 5566). So far only its presence: the camera's own behaviour comes with the spectator view.
//
//   if (!arena.Object().GetComponent<DirectorSystem>()) arena.Object().AddComponent<DirectorSystem>();
#include "platform/engine/Component.h"

class DirectorSystem : public platform::Component {};
