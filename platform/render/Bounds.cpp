/*
 * Grows, tests and moves axis-aligned boxes, with points on the boundary counted as inside.
 */
#include "platform/render/Bounds.h"

namespace Engine {

bool Bounds::Contains(const Vector3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

void Bounds::Encapsulate(const Vector3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    const Vector3 c = Vector3(m * glm::vec4(center(), 1));
    const Vector3 e = extents();
    Vector3 r(0);
    // The absolute reaches add up: a unit cube turned 45 degrees goes from half size 0.5 to about
    // 0.707.
    for (int i = 0; i < 3; ++i) r += glm::abs(Vector3(m[i])) * e[i];
    return {c - r, c + r};
}

} // namespace Engine
