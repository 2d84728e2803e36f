// The animator facility of one World: advances every active Animator at
// FrameStage::Animators with scaled game time, and forgets removed ones.
// Depends on platform/core (World, System, Ref) and Animator.
#pragma once

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace Engine {

class World;

class Animators final : public System {
public:
    // The facility of `world`, made and registered on first use.
    static Animators& Of(World& world);

    explicit Animators(World& world) : world_(&world) {}

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const;

    void Run(FrameStage stage) override;
    void ObjectRemoved(Object& object) override;

private:
    World* world_;
    std::vector<Ref<Animator>> animators_; // activation order; empty slots until the update ends
};

} // namespace Engine
