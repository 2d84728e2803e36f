#include "platform/physics/Lifetime.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void Lifetime::Reflect(Fields& f) { f("seconds", seconds); }

void Lifetime::OnCreate() { createdAt_ = Time::PreciseTime(); }

// Scheduled here rather than in OnCreate so `seconds` set right after AddComponent still counts.
void Lifetime::OnFirstFrame() {
    const double left = createdAt_ + seconds - Time::PreciseTime();
    world().Destroy(sceneObject(), float(std::max(0.0, left)));
}

} // namespace Engine
