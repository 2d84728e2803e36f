#include "corekit/pooling/PoolingManager.h"

#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace CoreKit {

namespace {

constexpr int32_t DefaultMinSize = 10;
constexpr int32_t DefaultMaxSize = 30;
// Space reserved in the map up front, not a limit on the number of pools.
constexpr size_t ExpectedPools = 50;
// A release due at the same time as another is moved later by a random amount in this range.
constexpr float MinKeyOffset = 0.05f;
constexpr float MaxKeyOffset = 0.5f;

// CreatePool and GetObject both derive the id here; if they differed, a template's pool would not
// be found again.
std::string PoolIdOf(const Engine::SceneObject& templateObject) { return std::to_string(templateObject.InstanceId()); }

} // namespace

PoolingManager::PoolingManager() { pools_.reserve(ExpectedPools); }

ObjectPool* PoolingManager::Find(const std::string& poolId) const {
    auto it = pools_.find(poolId);
    return it == pools_.end() ? nullptr : it->second.get();
}

ObjectPool* PoolingManager::CreatePool(const Engine::Ref<Engine::SceneObject>& templateObject, int32_t minSize,
                                       int32_t maxSize, bool autoShrink, float autoReleaseDelay) {
    // Without a template there is no instance id to key a pool by.
    if (!templateObject) {
        Engine::Log::Error("You want to create an object pool for an object that is null!!");
        return nullptr;
    }
    std::string id = PoolIdOf(*templateObject);
    if (ObjectPool* existing = Find(id)) return existing;
    // Registered even when its construction fails, as every later use then reports.
    auto pool = std::make_unique<ObjectPool>(id, templateObject, minSize, maxSize, autoShrink, autoReleaseDelay,
                                             Engine::Ref<Engine::Transform>(transform()));
    // Taken before the move empties pool. The map holds the pool through a unique_ptr, so this
    // address stays valid when the map rehashes.
    ObjectPool* raw = pool.get();
    pools_.emplace(std::move(id), std::move(pool));
    return raw;
}

void PoolingManager::Place(PoolableObject& obj, const Engine::Vector3& position, const Engine::Quaternion& rotation) {
    obj.transform().SetPositionAndRotation(position, rotation);
}

std::shared_ptr<PoolableObject> PoolingManager::GetObject(const Engine::Ref<Engine::SceneObject>& templateObject,
                                                          const Engine::Vector3& position,
                                                          const Engine::Quaternion& rotation) {
    if (!templateObject) return nullptr;
    ObjectPool* pool = Find(PoolIdOf(*templateObject));
    // CreatePool returns null only for a missing template, which is ruled out above, so pool can
    // be used below without a test.
    if (!pool) pool = CreatePool(templateObject, DefaultMinSize, DefaultMaxSize, true);
    std::shared_ptr<PoolableObject> obj = pool->GetObject();
    if (obj) Place(*obj, position, rotation);
    return obj;
}

std::shared_ptr<PoolableObject> PoolingManager::GetObject(const Engine::Ref<Engine::SceneObject>& templateObject,
                                                          const Engine::Vector3& position,
                                                          const Engine::Quaternion& rotation,
                                                          const Engine::Ref<Engine::Transform>& parent) {
    std::shared_ptr<PoolableObject> obj = GetObject(templateObject, position, rotation);
    // Passing true keeps the world pose set just before, so position and rotation stay world
    // values whatever the parent's own transform is.
    if (obj) obj->transform().SetParent(parent.Get(), true);
    return obj;
}

std::shared_ptr<PoolableObject> PoolingManager::GetObject(const std::string& poolId) {
    ObjectPool* pool = Find(poolId);
    return pool ? pool->GetObject() : nullptr;
}

std::shared_ptr<PoolableObject> PoolingManager::GetObject(const std::string& poolId, const Engine::Vector3& position,
                                                          const Engine::Quaternion& rotation) {
    std::shared_ptr<PoolableObject> obj = GetObject(poolId);
    if (obj) Place(*obj, position, rotation);
    return obj;
}

std::shared_ptr<PoolableObject> PoolingManager::GetObject(const std::string& poolId, const Engine::Vector3& position,
                                                          const Engine::Quaternion& rotation,
                                                          const Engine::Ref<Engine::Transform>& parent) {
    std::shared_ptr<PoolableObject> obj = GetObject(poolId, position, rotation);
    if (obj) obj->transform().SetParent(parent.Get(), true);
    return obj;
}

bool PoolingManager::ReleaseObject(const std::shared_ptr<PoolableObject>& obj) {
    if (!obj) return false;
    ObjectPool* pool = Find(obj->PoolId());
    if (!pool) {
        Engine::Log::Info("KeyNotFound: " + obj->PoolId());
        return false;
    }
    // The remaining checks, such as for a destroyed copy, are the pool's, and its answer is passed
    // on.
    return pool->TryPoolObject(obj);
}

void PoolingManager::QueueObjectRelease(const std::shared_ptr<PoolableObject>& obj, float delay) {
    if (!obj) return;
    float key = Engine::Time::time() + delay;
    // A NaN key would break the map's ordering. An infinite one would never come due, and a second
    // could not be moved later, so the loop below would not end.
    if (std::isnan(key) || key == std::numeric_limits<float>::infinity()) return;
    // Keys are unique, so a release that collides moves later until it stands alone and none is lost.
    while (objectsToRelease_.contains(key)) {
        // If 12.0 is taken, an offset of 0.2 tries 12.2, and the loop draws again if that is taken
        // too.
        const float later = key + Engine::Random::Range(MinKeyOffset, MaxKeyOffset);
        // Late in a long game the offset can be below the spacing of floats; then the next float serves.
        key = later > key ? later : std::nextafter(key, std::numeric_limits<float>::infinity());
    }
    // Stores the hand-out count as it is now. Queued at 3, a copy that is returned and handed out
    // again stands at 4, and OnFrame drops the entry.
    objectsToRelease_.emplace(key, QueuedRelease{obj, obj->handOuts_});
}

void PoolingManager::OnFrame() {
    const float now = Engine::Time::time();
    while (!objectsToRelease_.empty() && now > objectsToRelease_.begin()->first) {
        QueuedRelease due = std::move(objectsToRelease_.begin()->second);
        objectsToRelease_.erase(objectsToRelease_.begin());
        // Handed out again since it was queued: this release belonged to the earlier user.
        if (due.obj->handOuts_ != due.handOut) continue;
        ReleaseObject(due.obj);
        break;
    }
    for (auto& [id, pool] : pools_)
        pool->Update();
}

} // namespace CoreKit
