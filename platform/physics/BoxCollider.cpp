/*
 * Exposes a box's size to reflection and packs the values that shape it into a comparable key.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/reflect/Fields.h"

namespace Engine {

void BoxCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("size", size);
}

Collider::ShapeKey BoxCollider::shapeKey() const {
    return {isTrigger ? 1.f : 0.f, center.x, center.y, center.z, size.x, size.y, size.z, 0};
}

} // namespace Engine
