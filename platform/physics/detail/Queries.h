// The scene queries on the Bullet side: rays and sphere sweeps against the entries' objects, each
// answering with the nearest hit per collider, sorted by distance. A mesh collider answers with its
// triangles, built for rays when a query first reaches them. Depends on BulletEntries and the World's
// layer changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace Engine {
class World;
}

namespace Engine::detail {

struct BulletEntries;

class Queries {
public:
    // `world` owns the entries; its layer changes say when objects may answer another mask.
    Queries(BulletEntries& entries, const World& world) : entries_(entries), world_(world) {}

    // Every collider along the ray within maxDistance (infinite: the whole world), or only the
    // nearest; syncs first.
    std::vector<RaycastHit> Ray(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                                bool nearestOnly);
    // Every collider a sphere of `radius` meets on its way; those it touches at the start answer
    // at distance 0 with the normal against the direction. Syncs first.
    std::vector<RaycastHit> Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                  uint32_t mask);

private:
    // Ray objects a query with this mask can reach get their trees.
    void GiveRayTrees(uint32_t mask);
    // Farther than any corner of the broadphase's bounds: the length of an unbounded query.
    float FarDistance(const Vector3& origin) const;

    BulletEntries& entries_;
    const World& world_;
};

} // namespace Engine::detail
