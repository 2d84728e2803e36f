#include "corekit/pooling/ParticleData.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace CoreKit {

namespace {
constexpr const char* NotAssigned = "Particle effect has not been assigned";
}

void ParticleData::Reflect(Engine::Fields& f) {
    f("effect", effect);
    f("lifeTime", lifeTime);
}

void ParticleData::Play() const {
    if (!effect) {
        Engine::Log::Error(NotAssigned);
        return;
    }
    effect->Play(true);
}

Engine::Ref<Engine::ParticleSystem> ParticleData::PlayCopy(Engine::SceneObject& copy) const {
    // The copy's systems stand in the template's order, so the template's index finds its twin.
    const std::vector<Engine::Ref<Engine::ParticleSystem>> originals =
        effect->sceneObject().GetComponents<Engine::ParticleSystem>();
    const std::vector<Engine::Ref<Engine::ParticleSystem>> copies = copy.GetComponents<Engine::ParticleSystem>();
    Engine::Ref<Engine::ParticleSystem> played;
    for (size_t i = 0; i < originals.size() && i < copies.size(); ++i) {
        if (originals[i] == effect) played = copies[i];
    }
    if (played) played->Play(true);
    copy.world().Destroy(copy, lifeTime);
    return played;
}

Engine::Ref<Engine::ParticleSystem> ParticleData::CreateAndPlay(const Engine::Vector3& position,
                                                                const Engine::Quaternion& rotation,
                                                                const Engine::Ref<Engine::Transform>& parent) const {
    if (!effect) {
        Engine::Log::Error(NotAssigned);
        return {};
    }
    return PlayCopy(effect->world().Instantiate(effect->sceneObject(), parent.Get(), position, rotation));
}

Engine::Ref<Engine::ParticleSystem> ParticleData::CreateAndPlay(const Engine::Ref<Engine::Transform>& parent) const {
    if (!effect) {
        Engine::Log::Error(NotAssigned);
        return {};
    }
    return PlayCopy(effect->world().Instantiate(effect->sceneObject(), parent.Get()));
}

} // namespace CoreKit
