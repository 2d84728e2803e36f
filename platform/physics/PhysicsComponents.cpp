/*
 * Registers the physics components one by one; a new component type of this library needs its own
 * line here before scene files can name it.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Lifetime.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/ComponentRegistry.h"

namespace Engine {

void RegisterPhysicsComponents() {
    // Collider has no line because it is abstract, so no instance of it can be made.
    WOODLINE_COMPONENT(BoxCollider);
    WOODLINE_COMPONENT(CapsuleCollider);
    WOODLINE_COMPONENT(Lifetime);
    WOODLINE_COMPONENT(MeshCollider);
    WOODLINE_COMPONENT(PhysicsSettings);
    WOODLINE_COMPONENT(Rigidbody);
    WOODLINE_COMPONENT(SphereCollider);
}

} // namespace Engine
