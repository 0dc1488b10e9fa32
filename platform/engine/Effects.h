#pragma once
// Stand-ins for the effect libraries' small components that templates carry: an effect that destroys
// itself after its lifetime, a projectile destroyed after a time, a particle system with a scale, and a
// fast bloom on a camera. The object pool reads the two lifetimes and switches the components off on its
// copies; while switched off they destroy nothing.
//
//   auto* fx = effect->AddComponent<AutoDestruct>();
//   fx->lifetime = 1.5f;        // the object goes 1.5 s of game time after the component starts
#include "platform/engine/Component.h"

namespace platform {

// Destroys its object `lifetime` seconds (game time) after it starts; 0 or less: never.
class AutoDestruct : public Component {
public:
    float lifetime = 2;
    float Age() const { return age_; }

protected:
    void Start() override { age_ = 0; }
    void Update() override;

private:
    float age_ = 0;
};

// A projectile's timer: destroys its object `time` seconds (game time) after it starts; 0 or less: never.
class DestroyAfterTime : public Component {
public:
    float time = 5;
    float Age() const { return age_; }

protected:
    void Start() override { age_ = 0; }
    void Update() override;

private:
    float age_ = 0;
};

// A particle emitter as data: playing or not, and the scale of its particles.
class ParticleSystem : public Component {
public:
    float scale = 1;
    bool playWhenWoken = true;
    bool IsPlaying() const { return playing_; }
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }

protected:
    void WhenWoken() override { playing_ = playWhenWoken; }

private:
    bool playing_ = false;
};

// A cheap bloom on a camera: its settings as data; switched by enabling the component.
class SimpleBloom : public Component {
public:
    float threshold = 0.25f;
    float intensity = 0.75f;
    float blurSize = 1;
    int blurIterations = 1;
};

}  // namespace platform
