#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Fields.h"

namespace Engine {

Bounds Collider::bounds() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    const Bounds local = LocalBox();
    const Vector3 c = Vector3(m * Vector4(local.center(), 1));
    const Vector3 e = local.extents();
    // Extents of a transformed box: each world axis sums |row| . e.
    Vector3 w{0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        // Absolute values keep negative terms from cancelling: extents (1, 1, 1) turned 45 degrees
        // about Z give w.x = 0.707 + 0.707 = 1.414.
        for (int k = 0; k < 3; ++k)
            w[axis] += std::abs(m[k][axis]) * e[k];
    }
    return {c - w, c + w};
}

Ref<Rigidbody> Collider::attachedRigidbody() const { return GetComponent<Rigidbody>(); }

void Collider::Reflect(Fields& f) {
    f("isTrigger", isTrigger);
    f("center", center);
}

void Collider::OnActivate() { PhysicsWorld::Of(world()).ObjectChanged(sceneObject()); }

void Collider::OnDeactivate() {
    if (auto* physics = world().Get<PhysicsWorld>()) physics->ObjectChanged(sceneObject());
}

} // namespace Engine
