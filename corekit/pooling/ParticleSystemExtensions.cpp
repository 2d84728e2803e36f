/*
 * Forwards play and stop requests through a single Get() whose null result ends the call, so
 * callers need not test the reference themselves.
 */
#include "corekit/pooling/ParticleSystemExtensions.h"

namespace CoreKit {

void ParticleSystemExtensions::SafePlay(const Engine::Ref<Engine::ParticleSystem>& ps, bool withChildren) {
    if (Engine::ParticleSystem* p = ps.Get()) p->Play(withChildren);
}

void ParticleSystemExtensions::SafeStop(const Engine::Ref<Engine::ParticleSystem>& ps, bool withChildren,
                                        Engine::StopBehavior stopBehavior) {
    if (Engine::ParticleSystem* p = ps.Get()) p->Stop(withChildren, stopBehavior);
}

} // namespace CoreKit
