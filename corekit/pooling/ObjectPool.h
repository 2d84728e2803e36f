// Copies of one template handed out and taken back instead of being made and destroyed each
// time: made up front, grown on demand up to a maximum, optionally shrunk when idle and released
// after a delay through the pooling manager. Depends on PoolableObject, PoolingManager (timed
// releases) and platform/core.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "corekit/pooling/PoolableObject.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace CoreKit {

class ObjectPool {
public:
    // Copies `templateObject` once, inactive, under `parent`, and makes `minSize` idle copies from
    // that copy, so later changes to the caller's template never reach the pool. `maxSize` is raised
    // to `minSize` when below it; negative sizes count as 0. A missing template logs an error and
    // leaves the pool unusable. `autoReleaseDelay` is in seconds of game time; infinity means never.
    ObjectPool(std::string id, Engine::Ref<Engine::SceneObject> templateObject, int32_t minSize, int32_t maxSize,
               bool autoShrink, float autoReleaseDelay, Engine::Ref<Engine::Transform> parent);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    const std::string& Id() const { return id_; }

    // An active copy: the idle copy made last, else a new one while below the maximum, else the
    // copy handed out longest ago, handed out again without being returned. Raises the copy's
    // onUseEvent and queues its timed release. None when the pool is unusable, its template copy
    // was destroyed, or its maximum is 0.
    std::shared_ptr<PoolableObject> GetObject();
    // Takes a copy of this pool back: raises its onReleasedEvent, puts it under the pool's parent
    // (keeping its world pose) and deactivates it. False, with an error, for none, a copy of another
    // pool or a copy whose scene object was destroyed (the pool then forgets it). A copy that is
    // already idle stays listed once: true, and nothing happens.
    bool TryPoolObject(const std::shared_ptr<PoolableObject>& obj);
    // The shrink step: with autoShrink and more than minSize idle copies, destroys one idle copy
    // every half second once nothing was handed out for 60 seconds. Its owner calls it per frame.
    void Update();

    // For diagnostics and tests.
    bool IsInitialized() const { return initialized_; }
    int32_t CurrentSize() const { return currentSize_; } // copies made and not destroyed
    int32_t AvailableCount() const { return static_cast<int32_t>(availableObjects_.size()); }
    int32_t InUseCount() const { return static_cast<int32_t>(inUseObjects_.size()); }

private:
    using Entry = std::shared_ptr<PoolableObject>;

    static Entry CreateNewObject(const Engine::Ref<Engine::SceneObject>& templateObject,
                                 const Engine::Ref<Engine::Transform>& parent, const std::string& poolId);
    // Drops a copy destroyed by someone else from whichever list holds it.
    void Forget(PoolableObject& obj);
    // The entry to hand out, or none; leaves it last in inUseObjects_.
    Entry Take();

    Engine::Ref<Engine::SceneObject> template_; // the pool's own inactive copy of the caller's template
    Engine::Ref<Engine::Transform> parent_;     // where copies are made and put back
    std::string id_;
    std::vector<Entry> availableObjects_; // idle, inactive; handed out from the end
    std::vector<Entry> inUseObjects_;     // handed out, oldest first
    int32_t minSize_ = 0;
    int32_t maxSize_ = 0;
    int32_t currentSize_ = 0;
    bool initialized_ = false;
    float lastObjectGetTime_ = 0; // game time
    bool autoShrink_ = false;
    float nextShrinkTime_ = 0; // game time
    float autoReleaseDelay_ = std::numeric_limits<float>::infinity();
};

} // namespace CoreKit
