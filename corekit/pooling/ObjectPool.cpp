#include "corekit/pooling/ObjectPool.h"

#include <algorithm>
#include <utility>

#include "corekit/pooling/PoolingManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace CoreKit {

namespace {

constexpr const char* NotInitialized = "This pool can not be used, it's not initialized properly!";
// An "unbounded" maximum of 2147483647 must not reserve gigabytes up front; larger pools grow as they go.
constexpr int32_t MaxReserved = 4096;
constexpr float ShrinkAfterIdle = 60;  // seconds without a handing-out before the pool shrinks
constexpr float ShrinkInterval = 0.5f; // seconds between two destructions of the shrink step

} // namespace

ObjectPool::ObjectPool(std::string id, Engine::Ref<Engine::SceneObject> templateObject, int32_t minSize,
                       int32_t maxSize, bool autoShrink, float autoReleaseDelay, Engine::Ref<Engine::Transform> parent)
    : parent_(std::move(parent)), id_(std::move(id)) {
    if (!templateObject) {
        Engine::Log::Error("You want to create an object pool for an object that is null!!");
        return;
    }
    Engine::SceneObject& copy = templateObject->world().Instantiate(*templateObject, parent_.Get());
    copy.SetActive(false);
    template_ = copy;

    // A negative count of copies means none; the list sizes below could not be negative anyway.
    minSize_ = std::max(minSize, 0);
    maxSize_ = std::max(maxSize, minSize_);
    currentSize_ = minSize_;
    const auto reserved = static_cast<size_t>(std::min(maxSize_, MaxReserved));
    availableObjects_.reserve(reserved);
    inUseObjects_.reserve(reserved);
    for (int32_t i = 0; i < currentSize_; ++i) {
        Entry obj = CreateNewObject(template_, parent_, id_);
        obj->sceneObject->SetActive(false);
        obj->place_ = PoolableObject::Place::Idle;
        availableObjects_.push_back(std::move(obj));
    }
    autoReleaseDelay_ = autoReleaseDelay;
    autoShrink_ = autoShrink;
    initialized_ = true;
}

ObjectPool::Entry ObjectPool::CreateNewObject(const Engine::Ref<Engine::SceneObject>& templateObject,
                                              const Engine::Ref<Engine::Transform>& parent, const std::string& poolId) {
    if (!templateObject) return nullptr;
    Engine::SceneObject& copy = templateObject->world().Instantiate(*templateObject, parent.Get());
    auto obj = std::make_shared<PoolableObject>(Engine::Ref<Engine::SceneObject>(copy));
    obj->Init(poolId);
    return obj;
}

void ObjectPool::Forget(PoolableObject& obj) {
    // The list entry may be the copy's last owner, so `obj` is not touched once it is dropped.
    const PoolableObject::Place place = obj.place_;
    obj.place_ = PoolableObject::Place::Outside;
    auto drop = [&](std::vector<Entry>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.get() == &obj; });
        if (it == list.end()) return;
        list.erase(it);
        --currentSize_;
    };
    if (place == PoolableObject::Place::Idle)
        drop(availableObjects_);
    else if (place == PoolableObject::Place::InUse)
        drop(inUseObjects_);
}

ObjectPool::Entry ObjectPool::Take() {
    // A copy destroyed by someone else is forgotten when its turn comes, so a new one takes its place.
    while (!availableObjects_.empty() && !availableObjects_.back()->sceneObject) {
        availableObjects_.back()->place_ = PoolableObject::Place::Outside;
        availableObjects_.pop_back();
        --currentSize_;
    }
    if (!availableObjects_.empty()) {
        Entry obj = std::move(availableObjects_.back());
        availableObjects_.pop_back();
        inUseObjects_.push_back(obj);
        return obj;
    }
    if (currentSize_ >= maxSize_) {
        while (!inUseObjects_.empty() && !inUseObjects_.front()->sceneObject)
            Forget(*inUseObjects_.front());
    }
    if (currentSize_ < maxSize_) {
        Entry obj = CreateNewObject(template_, parent_, id_);
        if (!obj) {
            Engine::Log::Error("This pool's template was destroyed, it can not make new objects!");
            return nullptr;
        }
        ++currentSize_;
        inUseObjects_.push_back(obj);
        return obj;
    }
    if (inUseObjects_.empty()) {
        Engine::Log::Error("This pool has a maximum size of 0, it has no object to hand out!");
        return nullptr;
    }
    // Full and everything in use: the copy handed out longest ago serves again, without a release.
    std::swap(inUseObjects_.front(), inUseObjects_.back());
    return inUseObjects_.back();
}

std::shared_ptr<PoolableObject> ObjectPool::GetObject() {
    if (!initialized_) {
        Engine::Log::Error(NotInitialized);
        return nullptr;
    }
    Entry obj = Take();
    if (!obj) return nullptr;
    lastObjectGetTime_ = Engine::Time::time();
    obj->place_ = PoolableObject::Place::InUse;
    ++obj->handOuts_;
    obj->sceneObject->SetActive(true);
    obj->onUseEvent.Invoke();
    if (autoReleaseDelay_ != std::numeric_limits<float>::infinity()) {
        PoolingManager::Instance().QueueObjectRelease(obj, autoReleaseDelay_);
    }
    return obj;
}

bool ObjectPool::TryPoolObject(const std::shared_ptr<PoolableObject>& obj) {
    if (!initialized_) {
        Engine::Log::Error(NotInitialized);
        return false;
    }
    if (!obj) {
        Engine::Log::Error("The object you want to pool is null!!");
        return false;
    }
    if (obj->PoolId() != id_) {
        Engine::Log::Error("You want to put an object back in this pool, but it doesn't belong here!!");
        return false;
    }
    // Destroyed by its user: nothing is left to pool, and the pool makes another in its place.
    if (!obj->sceneObject) {
        Forget(*obj);
        Engine::Log::Error("The object you want to pool is null!!");
        return false;
    }
    // A timed release after an early return, or a second return: listing it twice would hand one
    // copy to two users.
    if (obj->place_ == PoolableObject::Place::Idle) return true;

    auto it = std::find(inUseObjects_.begin(), inUseObjects_.end(), obj);
    if (it != inUseObjects_.end()) inUseObjects_.erase(it);
    availableObjects_.push_back(obj);
    obj->place_ = PoolableObject::Place::Idle;
    obj->onReleasedEvent.Invoke();
    // A listener may have destroyed it; it is then forgotten when its turn comes.
    if (Engine::SceneObject* copy = obj->sceneObject.Get()) {
        copy->transform().SetParent(parent_.Get(), true);
        copy->SetActive(false);
    }
    return true;
}

void ObjectPool::Update() {
    if (!autoShrink_ || static_cast<int32_t>(availableObjects_.size()) <= minSize_) return;
    const float now = Engine::Time::time();
    if (now > lastObjectGetTime_ + ShrinkAfterIdle && now > nextShrinkTime_) {
        Entry obj = std::move(availableObjects_.back());
        availableObjects_.pop_back();
        obj->place_ = PoolableObject::Place::Outside;
        if (obj->sceneObject) obj->sceneObject->world().Destroy(*obj->sceneObject);
        nextShrinkTime_ = now + ShrinkInterval;
        --currentSize_;
    }
}

} // namespace CoreKit
