#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace Engine {

namespace {
PhysicsWorld& Current() { return PhysicsWorld::Of(World::Current()); }
} // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    return Current().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return Current().Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            uint32_t layerMask) {
    return Current().RaycastAll(origin, direction, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, uint32_t layerMask) {
    return Current().SphereCastAll(origin, radius, direction, maxDistance, layerMask);
}

void Physics::SyncTransforms() { Current().SyncTransforms(); }
Vector3 Physics::gravity() { return Current().gravity(); }
void Physics::SetGravity(const Vector3& g) { Current().SetGravity(g); }

} // namespace Engine
