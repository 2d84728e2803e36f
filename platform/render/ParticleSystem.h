// CPU particles drawn as camera-facing billboards: continuous emission and
// bursts in a cone along the transform's +Z, lifetime, gravity, looping; play,
// stop and clear with children. The Renderer simulates it every frame with game time.
// Depends on platform/core, Particle, ParticleBurst and Texture2D.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Particle.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Texture2D.h"

namespace Engine {

enum class StopBehavior : int32_t { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public Component {
public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10; // per second
    std::vector<ParticleBurst> bursts;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 0.1f;
    Color startColor = Color::White();
    float gravityModifier = 0; // times 9.81 downwards
    float shapeAngle = 25;     // cone half-angle, degrees
    bool fadeOut = true;       // alpha falls to 0 over a particle's life
    bool additive = false;
    int32_t maxParticles = 1000;
    uint32_t randomSeed = 1;
    Ref<Texture2D> texture; // empty: a soft round dot

    void Reflect(Fields& f) override;
    // Plays on its first frame when playOnAwake, so code that adds one can still set it up.
    void OnFirstFrame() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int32_t particleCount() const { return static_cast<int32_t>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Emits `count` particles now.
    void Emit(int32_t count);
    // Advances by `deltaTime` seconds.
    void Simulate(float deltaTime);

private:
    template <class Fn> void ForSubtree(bool withChildren, Fn&& fn);
    float Random01();

    std::vector<Particle> particles_;
    float time_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    uint32_t rng_ = 0;
};

} // namespace Engine
