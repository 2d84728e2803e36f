// Turning vectors between a transform's frame and the world (rotation only), random
// proportional jitter and clearing not-a-number components. Depends on platform/core.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace CoreKit {

class Vector3Extensions {
public:
    Vector3Extensions() = delete;

    // The transform's world rotation applied to `vector`; position and scale do not enter.
    static Engine::Vector3 LocalToWorld(const Engine::Vector3& vector, const Engine::Transform& transform);
    // The inverse of that rotation applied to `vector`.
    static Engine::Vector3 WorldToLocal(const Engine::Vector3& vector, const Engine::Transform& transform);
    // Each component moved by a random share of itself, drawn in [-jit, jit] for x, y, z in
    // that order: a zero component stays zero.
    static Engine::Vector3 JitterVector(const Engine::Vector3& vector, float xJit = 0, float yJit = 0, float zJit = 0);
    // Not-a-number components become 0.
    static Engine::Vector3 GetNaNSafeVector3(const Engine::Vector3& vector3);
};

} // namespace CoreKit
