/*
 * Gives static access to the simulation of the current world; the methods hold no state and pass
 * their arguments on unchanged.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace Engine {

namespace {
// Looked up at each call, since a stored reference would still name the old world after the
// current one changes.
PhysicsWorld& Simulation() { return PhysicsWorld::Of(World::Current()); }
} // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    return Simulation().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask) {
    // The hit is filled and dropped: this overload only answers whether something was struck.
    RaycastHit hit;
    return Simulation().Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            uint32_t layerMask) {
    return Simulation().RaycastAll(origin, direction, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, uint32_t layerMask) {
    return Simulation().SphereCastAll(origin, radius, direction, maxDistance, layerMask);
}

void Physics::SyncTransforms() { Simulation().SyncTransforms(); }
Vector3 Physics::gravity() { return Simulation().gravity(); }
void Physics::SetGravity(const Vector3& g) { Simulation().SetGravity(g); }
void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    // A layer outside 0..31 makes the simulation throw std::out_of_range, here and in the getter
    // below.
    Simulation().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    return Simulation().GetIgnoreLayerCollision(layer1, layer2);
}

} // namespace Engine
