// The shaping station's animated model: an event of its authored animation plays the particle
// effect. Depends on platform/render (ParticleSystem).
#pragma once

#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"

class ShaperAnimation : public Engine::Component {
public:
    Engine::Ref<Engine::ParticleSystem> particle; // played, with its child systems, on the animation event

    void Reflect(Engine::Fields& f) override;
    void AnimationParticleEvent();
};
