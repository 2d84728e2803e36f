#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Transform.h"

namespace Engine {

void ParticleSystem::Reflect(Fields& f) {
    f("duration", duration);
    f("looping", looping);
    f("playOnAwake", playOnAwake);
    f("emissionRate", emissionRate);
    f("bursts", bursts);
    f("startLifetime", startLifetime);
    f("startSpeed", startSpeed);
    f("startSize", startSize);
    f("startColor", startColor);
    f("gravityModifier", gravityModifier);
    f("shapeAngle", shapeAngle);
    f("fadeOut", fadeOut);
    f("additive", additive);
    f("maxParticles", maxParticles);
    f("texture", texture);
}

void ParticleSystem::OnFirstFrame() {
    if (playOnAwake && !playing_) Play(false);
}

template <class Fn> void ParticleSystem::ForSubtree(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (auto& p : sceneObject().GetComponentsInSubtree<ParticleSystem>(true))
        fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForSubtree(withChildren, [](ParticleSystem& p) {
        // Playing a system that is already playing doesn't restart its clock or repeat its bursts.
        if (!p.playing_) {
            p.time_ = 0;
            p.emitCarry_ = 0;
            // State 0 would make xorshift return 0 for ever, so it doubles as "not seeded"; the +
            // 1 turns seed 0 into state 1. A replay carries on the sequence.
            if (p.rng_ == 0) p.rng_ = p.randomSeed * 2654435761u + 1;
            // Bursts at time 0 go out on play, not a frame later.
            for (auto& b : p.bursts) {
                if (b.time <= 0) p.Emit(b.count);
            }
        }
        p.playing_ = true;
        p.emitting_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForSubtree(withChildren, [behavior](ParticleSystem& p) {
        // Particles left alive here still move and expire in Simulate, which doesn't need playing_
        // for that.
        p.playing_ = false;
        p.emitting_ = false;
        if (behavior == StopBehavior::StopEmittingAndClear) p.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSubtree(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

float ParticleSystem::Random01() {
    // xorshift: cheap, and each system repeats its own sequence run after run.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Dropping 8 bits of a 32-bit state leaves 24, which a float holds exactly, so the result
    // stays below 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int32_t count) {
    if (rng_ == 0) rng_ = randomSeed * 2654435761u + 1;
    const Transform& t = transform();
    const Vector3 origin = t.position();
    const Quaternion q = t.rotation();
    // Picking z evenly between maxCos and 1 spreads directions evenly by area: angle 0 sends all
    // along +Z, 90 fills a half sphere, 180 a whole one.
    const float maxCos = std::cos(std::clamp(shapeAngle, 0.0f, 180.0f) * Math::Deg2Rad);
    // Particles over the limit are dropped: with 95 alive and maxParticles 100, a count of 10 adds
    // 5.
    for (int32_t i = 0; i < count && static_cast<int32_t>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the cone's cap around +Z.
        const float z = 1 - Random01() * (1 - maxCos);
        const float phi = 2 * std::numbers::pi_v<float> * Random01();
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        const Vector3 dir = q * Vector3(r * std::cos(phi), r * std::sin(phi), z);
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.color = startColor;
        p.size = startSize;
        p.lifetime = std::max(startLifetime, 1e-4f);
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    if (deltaTime <= 0) return;
    const Vector3 gravity(0, -9.81f * gravityModifier * deltaTime, 0);
    for (auto& p : particles_) {
        p.age += deltaTime;
        p.velocity += gravity;
        p.position += p.velocity * deltaTime;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
    if (!emitting_) {
        if (playing_ && particles_.empty()) playing_ = false;
        return;
    }
    const float cycle = std::max(duration, 1e-3f);
    float remaining = deltaTime;
    // A long step may cross the end of the cycle: emit up to it, then loop or stop.
    while (remaining > 0 && emitting_) {
        const float step = std::min(remaining, cycle - time_);
        const float from = time_, to = time_ + step;
        emitCarry_ += emissionRate * step;
        const int32_t n = static_cast<int32_t>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        for (auto& b : bursts) {
            if (b.time > from && b.time <= to) Emit(b.count);
        }
        time_ = to;
        remaining -= step;
        if (time_ >= cycle - 1e-6f) {
            if (looping) {
                time_ = 0;
                for (auto& b : bursts) {
                    if (b.time <= 0) Emit(b.count);
                }
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

} // namespace Engine
