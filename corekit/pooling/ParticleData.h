// A particle effect template and how long a copy of it lives: plays the template itself or a
// short-lived copy that the engine destroys after `lifeTime`. A value record, usually an authored
// field of a component. Depends on platform/core and platform/render (ParticleSystem).
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Fields.h"
#include "platform/render/ParticleSystem.h"

namespace CoreKit {

struct ParticleData {
    Engine::Ref<Engine::ParticleSystem> effect; // the effect template; may be missing
    float lifeTime = 0;                         // seconds of game time a copy made by CreateAndPlay lives

    void Reflect(Engine::Fields& f);

    // Plays the template itself with its child systems; logs an error when it is missing.
    void Play() const;
    // Plays a copy of the template's object at a world pose under `parent` (none: the scene's root)
    // and has the engine destroy it `lifeTime` seconds later. None, with an error, without a template.
    Engine::Ref<Engine::ParticleSystem> CreateAndPlay(const Engine::Vector3& position,
                                                      const Engine::Quaternion& rotation,
                                                      const Engine::Ref<Engine::Transform>& parent = nullptr) const;
    // As above, with the template's own placement relative to `parent`.
    Engine::Ref<Engine::ParticleSystem> CreateAndPlay(const Engine::Ref<Engine::Transform>& parent = nullptr) const;

private:
    Engine::Ref<Engine::ParticleSystem> PlayCopy(Engine::SceneObject& copy) const;
};

} // namespace CoreKit
