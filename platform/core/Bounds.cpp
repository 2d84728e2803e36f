#include "platform/core/Bounds.h"

namespace Engine {

bool Bounds::Contains(const Vector3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
}

void Bounds::Encapsulate(const Vector3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    const Vector3 c = Vector3(m * glm::vec4(center(), 1));
    const Vector3 e = extents();
    Vector3 r(0);
    for (int i = 0; i < 3; ++i)
        r += glm::abs(Vector3(m[i])) * e[i];
    return {c - r, c + r};
}

} // namespace Engine
