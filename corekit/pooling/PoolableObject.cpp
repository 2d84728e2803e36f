/*
 * Ties a pooled scene object to one pool: Init stores the id once, and a flag, not the id's
 * content, records that this has happened.
 */
#include "corekit/pooling/PoolableObject.h"

#include <utility>

#include "platform/core/Log.h"

namespace CoreKit {

PoolableObject::PoolableObject(Engine::Ref<Engine::SceneObject> sceneObject) : sceneObject(std::move(sceneObject)) {}

void PoolableObject::Init(std::string newPoolId) {
    if (isInitialized_) {
        Engine::Log::Error("You are attempting to initialize a poolable object, but it's already initialized!!");
        return;
    }
    poolId_ = std::move(newPoolId);
    isInitialized_ = true;
}

} // namespace CoreKit
