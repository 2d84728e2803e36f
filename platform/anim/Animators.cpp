#include "platform/anim/Animators.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "platform/core/CallbackGuard.h"
#include "platform/core/World.h"

namespace Engine {

Animators& Animators::Of(World& world) { return world.OwnedSystem<Animators>(world); }

Animators::Animators(World& world) : world_(&world) { world.AddSystem(*this); }

Animators::~Animators() { world_->RemoveSystem(*this); }

void Animators::Add(Animator& animator) {
    for (const auto& a : animators_) {
        // A second entry would advance the animator twice per frame.
        if (a == &animator) return;
    }
    animators_.emplace_back(animator);
}

void Animators::Remove(Animator& animator) {
    for (auto& a : animators_) {
        if (a == &animator) a.Reset();
    }
}

size_t Animators::Count() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](const auto& a) { return bool(a); }));
}

void Animators::ObjectRemoved(Object& object) {
    for (auto& a : animators_) {
        if (a.Get() == &object) a.Reset();
    }
}

void Animators::Run(FrameStage stage) {
    if (stage != FrameStage::Animators || animators_.empty()) return;
    const float dt = static_cast<float>(world_->clock().deltaTime);
    // Animators activated by an event wait for the next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        CallbackGuard::Run(a, "Advance", [&] { a->Advance(dt); });
    }
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

} // namespace Engine
