/*
 * Stateless vector helpers that rotate, randomly scale or clean up their input and return a new
 * vector, leaving the argument untouched.
 */
#include "corekit/math/Vector3Extensions.h"

#include <cmath>

#include "platform/core/Random.h"

namespace CoreKit {
using Engine::Vector3;

Vector3 Vector3Extensions::LocalToWorld(const Vector3& vector, const Engine::Transform& transform) {
    return transform.rotation() * vector;
}

Vector3 Vector3Extensions::WorldToLocal(const Vector3& vector, const Engine::Transform& transform) {
    return glm::inverse(transform.rotation()) * vector;
}

Vector3 Vector3Extensions::JitterVector(const Vector3& vector, float xJit, float yJit, float zJit) {
    const float rx = Engine::Random::Range(-xJit, xJit);
    const float ry = Engine::Random::Range(-yJit, yJit);
    const float rz = Engine::Random::Range(-zJit, zJit);
    // Each draw is a fraction of the component: 10 with a draw of 0.2 becomes 12. A jitter above 1
    // can flip the sign.
    return {vector.x + vector.x * rx, vector.y + vector.y * ry, vector.z + vector.z * rz};
}

Vector3 Vector3Extensions::GetNaNSafeVector3(const Vector3& vector3) {
    // Infinities are not NaN, so they pass through unchanged.
    auto safe = [](float v) { return std::isnan(v) ? 0.0f : v; };
    return {safe(vector3.x), safe(vector3.y), safe(vector3.z)};
}

} // namespace CoreKit
