#pragma once
// The two on-screen pads of the 3D lobby. Each one only records whether it is held and tells the lobby,
// whose own fighter walks by the stick only while the move pad is held and turns the camera only while
// the look pad is held. Without a lobby a pad keeps its own flag and nothing else.
//
//   pad->AddComponent<OnPressForLobbyMove>();    // on a widget with a collider; listens from its start
//   lookPad->AddComponent<OnPressForLobbyLook>();
#include "platform/engine/Component.h"

namespace platform {
class SceneObject;
}

class OnPressForLobbyMove : public platform::Component {
public:
    bool isPress = false;
    void pressEvent(platform::SceneObject& go, bool state);

protected:
    void Start() override;
};

class OnPressForLobbyLook : public platform::Component {
public:
    bool isPress = false;
    void pressEvent(platform::SceneObject& go, bool state);

protected:
    void Start() override;
};
