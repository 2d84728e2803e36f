// Base of every scene component: the callbacks the frame loop makes, the enabled
// flag, timed routines by name and component lookups on its object. Depends on
// Object, Ref, Routine and platform/reflect (Fields, Operation); its source reaches
// SceneObject and World.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/reflect/Operation.h"

namespace Engine {

class Fields;
class SceneObject;
class Transform;
class Collider;
class World;

// Which per-frame callbacks a type overrides, so the loop skips empty ones.
enum ComponentCallback : uint8_t {
    CallsOnFrame = 1,
    CallsOnLateFrame = 2,
    CallsOnPhysicsStep = 4,
    CallsOnImmediateGui = 8,
    CallsEverything = 0xff,
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    SceneObject& sceneObject() const;
    // The World of its object: the one way a component reaches its systems (world().Get<T>()).
    World& world() const;
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy of a loaded scene.
    bool IsActiveAndEnabled() const { return activated_; }

    // The serialisable fields and named operations of this component.
    virtual void Reflect(Fields&) {}

    // Calls an operation this component registers by name in Reflect; false when it has none of that name.
    bool InvokeOperation(std::string_view name, const OperationArgument& argument = {});
    Operation FindOperation(std::string_view name);

    // Callbacks, called by the engine only; see the frame order in World.
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    virtual void OnImmediateGui() {}
    virtual void OnDeactivate() {}
    virtual void OnDestroyed() {}
    virtual void OnTriggerBegin(Ref<Collider> other);
    virtual void OnTriggerStay(Ref<Collider> other);
    virtual void OnTriggerEnd(Ref<Collider> other);

    // Runs the routine's first step now; later steps as its waits say.
    void StartRoutine(std::string name, Routine routine);
    // Stops every running instance of that name on this component.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    template <class T> Ref<T> GetComponent() const;
    template <class T> std::vector<Ref<T>> GetComponents() const;

private:
    friend class World;
    friend class detail::ObjectStore;
    friend class detail::TypeIndex;
    friend class SceneObject;
    friend class Transform;

    // The flags the frame loop reads come first, near the vtable pointer.
    uint8_t callbacks_ = CallsEverything;
    uint8_t runMask_ = 0;         // callbacks_ while activated and past the first frame, else 0
    bool activated_ = false;      // OnActivate ran without a matching OnDeactivate
    bool firstFrameDone_ = false; // OnFirstFrame ran
    bool enabled_ = true;
    bool created_ = false; // OnCreate ran
    bool firstFrameQueued_ = false;
    bool destroying_ = false;
    SceneObject* owner_ = nullptr;
    size_t worldIndex_ = SIZE_MAX;
};

// A callback counts as overridden when some class below Component declares it.
template <class T> constexpr uint8_t ComponentCallbacks() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= CallsOnFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) mask |= CallsOnLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) mask |= CallsOnPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnImmediateGui), void (Component::*)()>) mask |= CallsOnImmediateGui;
    return mask;
}

} // namespace Engine

// Component lookups on the owner need the full SceneObject.
#include "platform/core/SceneObject.h"
