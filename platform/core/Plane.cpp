#include "platform/core/Plane.h"

namespace Engine {

Plane::Plane(Vector3 n, Vector3 point) : normal(glm::normalize(n)), distance(-glm::dot(normal, point)) {}

Plane Plane::Transformed(const glm::mat4& m) const {
    // Plane coefficients are a covector: they move by the inverse transpose of the point transform.
    const glm::vec4 q = glm::transpose(glm::inverse(m)) * glm::vec4(normal, distance);
    const Vector3 n(q);
    const float len = glm::length(n);
    if (!(len > 0)) return *this;
    return {n / len, q.w / len};
}

} // namespace Engine
