/*
 * Offers the particle effect's start as a named operation, which an animation event can then call.
 */
#include "game/stations/ShaperAnimation.h"

#include "platform/reflect/Fields.h"

using namespace Engine;

void ShaperAnimation::Reflect(Fields& f) {
    f("particle", particle);
    f.Operation("AnimationParticleEvent", [this] { AnimationParticleEvent(); });
}

void ShaperAnimation::AnimationParticleEvent() { particle->Play(); }
