#include "platform/core/Component.h"

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

namespace Engine {

Component::Component() = default;
Component::~Component() = default;

// Throws until an owner is set, and so do transform, tag and CompareTag, which go through here.
SceneObject& Component::sceneObject() const {
    if (!owner_) throw MissingReference("component is not attached to a scene object");
    return *owner_;
}

World& Component::world() const { return sceneObject().world(); }

Transform& Component::transform() const { return sceneObject().transform(); }
const std::string& Component::tag() const { return sceneObject().tag(); }
bool Component::CompareTag(std::string_view tag) const { return sceneObject().CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && !IsDestroyed()) owner_->world_->RefreshComponent(*this);
}

// Reflect is virtual, so the search covers what the concrete type registers. No match yields an
// empty Operation, which tests false.
Operation Component::FindOperation(std::string_view name) {
    OperationFinder finder{std::string(name)};
    Reflect(finder);
    return finder.found ? finder.operation : Operation();
}

bool Component::InvokeOperation(std::string_view name, const OperationArgument& argument) {
    Operation op = FindOperation(name);
    if (!op) return false;
    op(argument);
    return true;
}

void Component::OnTriggerBegin(Ref<Collider>) {}
void Component::OnTriggerStay(Ref<Collider>) {}
void Component::OnTriggerEnd(Ref<Collider>) {}

void Component::StartRoutine(std::string name, Routine routine) {
    if (owner_) {
        world().StartRoutine(*this, std::move(name), std::move(routine));
    } else if (Routine::Handle h = routine.Release()) {
        h.destroy();
        Log::Error("routine '" + name + "' cannot start: its object '?' is inactive");
    }
}
void Component::StopRoutine(std::string_view name) {
    if (owner_) world().StopRoutines(*this, name, false);
}
void Component::StopAllRoutines() {
    if (owner_) world().StopRoutines(*this, {}, true);
}
bool Component::IsRoutineRunning(std::string_view name) const { return owner_ && world().HasRoutine(*this, name); }

} // namespace Engine
