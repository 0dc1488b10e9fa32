#pragma once
// The scene's registry of full-screen effect layers. So far only the motion blur's clock, which the fighters
// start on hits and end when the own fighter starts; the layers themselves come with the scene rendering.
//
//   FXLayer::EnableMotionBlur(0.3f);   // nothing when the scene has no effect layer
#include "platform/engine/Component.h"

class FXLayer : public platform::Component {
public:
    // Seconds of motion blur left.
    float motionBlurTime = 0;

    // Registered when its object wakes; null when the scene has none.
    static FXLayer* Instance();
    // Sets the time left (a later call replaces it); 0 ends a running blur.
    static void EnableMotionBlur(float time);

protected:
    void Awake() override;
};
