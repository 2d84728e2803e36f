// Start or stop a particle system only when it is there: a missing or destroyed system is
// passed over silently. Depends on platform/render (ParticleSystem).
#pragma once

#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"

namespace CoreKit {

class ParticleSystemExtensions {
public:
    static void SafePlay(const Engine::Ref<Engine::ParticleSystem>& ps, bool withChildren = true);
    // Clears the live particles by default, unlike ParticleSystem::Stop.
    static void SafeStop(const Engine::Ref<Engine::ParticleSystem>& ps, bool withChildren = true,
                         Engine::StopBehavior stopBehavior = Engine::StopBehavior::StopEmittingAndClear);
};

} // namespace CoreKit
