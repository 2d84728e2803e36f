// The animator facility, per world (made on first use, reached as world.Get<Animators>()
// or Animators::Of(world)): advances every active Animator at FrameStage::Animators with
// scaled game time, and forgets removed ones. Depends on platform/core (World, System, Ref) and Animator.
#pragma once

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace Engine {

class World;

class Animators final : public System {
public:
    // world.Get<Animators>(), made and owned by the World on first use.
    static Animators& Of(World& world);

    // Registers itself with `world`.
    explicit Animators(World& world);
    ~Animators() override;
    Animators(const Animators&) = delete;
    Animators& operator=(const Animators&) = delete;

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
