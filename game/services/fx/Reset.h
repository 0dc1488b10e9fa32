#pragma once
// A debug key: releasing R puts the object back at the world position and rotation it started with.
#include "platform/core/Math.h"
#include "platform/engine/Component.h"

class Reset : public platform::Component {
public:
    platform::Vector3 startPos;
    platform::Quaternion startRot;

protected:
    void Start() override;
    void Update() override;
};
