// The scene's owner of object pools: one pool per template, keyed by the template's instance
// id, copies placed where the caller asks, returns routed to the pool a copy came from, and
// timed releases worked off one per frame. Depends on corekit/patterns (MonoSingleton),
// ObjectPool, PoolableObject and platform/core.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "corekit/patterns/MonoSingleton.h"
#include "corekit/pooling/ObjectPool.h"
#include "corekit/pooling/PoolableObject.h"
#include "platform/core/Math.h"

namespace CoreKit {

class PoolingManager : public MonoSingleton<PoolingManager> {
public:
    PoolingManager();

    // The pool of `templateObject` (its id is the template's instance id in decimal), made with
    // these arguments and hanging its copies under this manager; a pool that exists already is
    // returned unchanged. None, with an error, for a missing template. Pools live as long as this
    // manager, which goes with its scene.
    ObjectPool* CreatePool(const Engine::Ref<Engine::SceneObject>& templateObject, int32_t minSize, int32_t maxSize,
                           bool autoShrink, float autoReleaseDelay = std::numeric_limits<float>::infinity());

    // A copy of `templateObject` at a world pose, then made a child of `parent` keeping that pose
    // (none: the scene's root). A template without a pool gets one of 10 idle copies, at most 30,
    // shrinking, without timed release. None for a missing template.
    std::shared_ptr<PoolableObject> GetObject(const Engine::Ref<Engine::SceneObject>& templateObject,
                                              const Engine::Vector3& position, const Engine::Quaternion& rotation,
                                              const Engine::Ref<Engine::Transform>& parent);
    // As above, leaving the copy under the parent it has (this manager, for a fresh or returned copy).
    std::shared_ptr<PoolableObject> GetObject(const Engine::Ref<Engine::SceneObject>& templateObject,
                                              const Engine::Vector3& position, const Engine::Quaternion& rotation);
    // From a registered pool by its id; none, silently, for an unknown id.
    std::shared_ptr<PoolableObject> GetObject(const std::string& poolId, const Engine::Vector3& position,
                                              const Engine::Quaternion& rotation,
                                              const Engine::Ref<Engine::Transform>& parent);
    std::shared_ptr<PoolableObject> GetObject(const std::string& poolId, const Engine::Vector3& position,
                                              const Engine::Quaternion& rotation);
    std::shared_ptr<PoolableObject> GetObject(const std::string& poolId);

    // Back into the pool registered under the copy's pool id; an unknown id logs "KeyNotFound: <id>".
    bool ReleaseObject(const std::shared_ptr<PoolableObject>& obj);
    // Releases the copy `delay` seconds of game time from now, unless it has been returned and
    // handed out again by then (the release belonged to the earlier handing-out). Every queued
    // release gets its own due time. An infinite or NaN delay never comes due and is not queued.
    void QueueObjectRelease(const std::shared_ptr<PoolableObject>& obj, float delay);

    // Releases at most one due copy, then runs the shrink step of every pool.
    void OnFrame() override;

private:
    struct QueuedRelease {
        std::shared_ptr<PoolableObject> obj;
        uint64_t handOut; // the copy's handing-out this release belongs to
    };

    ObjectPool* Find(const std::string& poolId) const;
    static void Place(PoolableObject& obj, const Engine::Vector3& position, const Engine::Quaternion& rotation);

    std::unordered_map<std::string, std::unique_ptr<ObjectPool>> pools_;
    std::map<float, QueuedRelease> objectsToRelease_; // by due game time, ascending; keys are unique
};

} // namespace CoreKit
