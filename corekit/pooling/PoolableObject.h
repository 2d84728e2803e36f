// A pooled copy of a template: its scene object, the id of the pool that made it, and the
// events raised when it is handed out and taken back. A plain object, not a component; its
// pool keeps its bookkeeping. Depends on platform/core (SceneObject, Event).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/SceneObject.h"

namespace CoreKit {

class ObjectPool;
class PoolingManager;

class PoolableObject {
public:
    explicit PoolableObject(Engine::Ref<Engine::SceneObject> sceneObject);
    PoolableObject(const PoolableObject&) = delete;
    PoolableObject& operator=(const PoolableObject&) = delete;

    Engine::Event<> onReleasedEvent; // raised when the copy goes back into its pool
    Engine::Event<> onUseEvent;      // raised when the copy is handed out

    // The pooled copy; empty once something destroyed it.
    const Engine::Ref<Engine::SceneObject> sceneObject;

    // The id of the pool that made the copy; a pool takes back only copies that carry its own id.
    const std::string& PoolId() const { return poolId_; }
    // Throws Engine::MissingReference once the copy is destroyed.
    Engine::Transform& transform() const { return sceneObject->transform(); }

    // Gives the wrapper its pool's id, once; a second call logs an error and keeps the first id.
    void Init(std::string newPoolId);
    // Raise the events for clients that drive a copy themselves; the pool raises them directly.
    void OnUse() { onUseEvent.Invoke(); }
    void OnReleased() { onReleasedEvent.Invoke(); }

private:
    friend class ObjectPool;
    friend class PoolingManager;

    enum class Place : uint8_t { Outside, Idle, InUse };

    bool isInitialized_ = false;
    std::string poolId_;
    Place place_ = Place::Outside; // which of its pool's lists holds it
    uint64_t handOuts_ = 0;        // how often its pool handed it out; a timed release belongs to one of them
};

} // namespace CoreKit
