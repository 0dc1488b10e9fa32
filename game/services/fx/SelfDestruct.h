#pragma once
// Destroys its object selfdestruct_in seconds (game time) after it starts; 0 never. The object pool
// switches it off on its copies and takes selfdestruct_in as the copy's lifetime instead.
//
//   hitSpark->AddComponent<SelfDestruct>()->selfdestruct_in = 1.5f;
#include "platform/engine/Component.h"

class SelfDestruct : public platform::Component {
public:
    float selfdestruct_in = 4;

protected:
    void Start() override;
};
