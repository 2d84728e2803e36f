/*
 * Links a component to its surroundings: object queries go through the owner pointer, while
 * changes of the enabled flag and routines are handed to the current World. Operations are found
 * by running the component's own Reflect with a finder.
 */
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

Transform& Component::transform() const { return sceneObject().transform(); }
const std::string& Component::tag() const { return sceneObject().tag(); }
bool Component::CompareTag(std::string_view tag) const { return sceneObject().CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A component that is unattached or destroyed only stores the flag; there is nothing to
    // refresh in the world.
    if (owner_ && !IsDestroyed()) World::Current().RefreshComponent(*this);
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

void Component::StartRoutine(std::string name, Routine routine) { World::Current().StartRoutine(*this, std::move(name), std::move(routine)); }
void Component::StopRoutine(std::string_view name) { World::Current().StopRoutines(*this, name, false); }
void Component::StopAllRoutines() { World::Current().StopRoutines(*this, {}, true); }
bool Component::IsRoutineRunning(std::string_view name) const { return World::Current().HasRoutine(*this, name); }

} // namespace Engine
