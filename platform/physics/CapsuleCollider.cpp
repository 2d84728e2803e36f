/*
 * Describes a capsule to the reflection and physics code, with sizes made non-negative and the
 * axis forced into 0..2 before the bounds are worked out.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void CapsuleCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius);
    f("height", height);
    f("direction", direction);
}

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {isTrigger ? 1.f : 0.f, center.x, center.y, center.z, radius, height, float(axis()), 0};
}

Bounds CapsuleCollider::LocalBox() const {
    const Vector3 s = glm::abs(transform().lossyScale());
    const int32_t a = axis();
    const float r = std::abs(radius);
    Vector3 e{r, r, r};
    e[a] = std::max(r, std::abs(height) * 0.5f);
    // The radius follows the larger of the two cross axes.
    const float cross = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    for (int k = 0; k < 3; ++k) {
        // The bounds are multiplied by the scale later, so dividing here leaves r * cross. With
        // radius 0.5 along Y and scale (2, 1, 1), e.z is 0.5 * 2 / 1 = 1.
        if (k != a && s[k] > 0) e[k] = r * cross / s[k];
    }
    return {center - e, center + e};
}

} // namespace Engine
