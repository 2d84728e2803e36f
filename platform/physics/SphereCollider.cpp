#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void SphereCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius);
}

Collider::ShapeKey SphereCollider::shapeKey() const {
    return {isTrigger ? 1.f : 0.f, center.x, center.y, center.z, radius, 0, 0, 0};
}

Bounds SphereCollider::LocalBox() const {
    // The radius follows the largest scale axis, so the box must cover it on every axis.
    const Vector3 s = glm::abs(transform().lossyScale());
    const float world = std::abs(radius) * std::max({s.x, s.y, s.z});
    const Vector3 e{s.x > 0 ? world / s.x : 0, s.y > 0 ? world / s.y : 0, s.z > 0 ? world / s.z : 0};
    return {center - e, center + e};
}

} // namespace Engine
