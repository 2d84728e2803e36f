// The Bullet shapes of one MeshCollider (the convex hull for overlaps, the triangle mesh and its
// bounding-volume tree for rays), built from a CollisionMesh at one world scale. Build touches no
// engine object, so a worker can make them and the main thread hand them to a MeshCollider, which
// then skips its own build; the tree may also wait until a ray first needs it.
// Depends on CollisionMesh and, in its source, Bullet.
#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/physics/CollisionMesh.h"

class btCollisionShape;
class btBvhTriangleMeshShape;

namespace Engine {

class MeshColliderShapes {
public:
    // When the ray tree is built: with the rest (any thread), or at the first rayShape() call.
    enum class RayTree : int32_t { Now, WhenAsked };

    // Safe on any thread. Throws std::out_of_range when a triangle names a vertex that is not there,
    // std::invalid_argument for a mesh without triangles. `hullFrom`, shapes built from the same mesh
    // at another scale, lends its hull's points, scaled, instead of the hull being found again;
    // shapes of another mesh are not used.
    static std::shared_ptr<const MeshColliderShapes> Build(std::shared_ptr<const CollisionMesh> mesh,
                                                           const Vector3& scale, RayTree tree = RayTree::Now,
                                                           const MeshColliderShapes* hullFrom = nullptr);
    ~MeshColliderShapes();
    MeshColliderShapes(const MeshColliderShapes&) = delete;
    MeshColliderShapes& operator=(const MeshColliderShapes&) = delete;

    const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
    // The lossy scale baked into the shapes; a collider at another scale builds its own.
    const Vector3& scale() const { return scale_; }

    // For PhysicsWorld: Bullet shares a shape between objects, never changes it.
    btCollisionShape* hull() const;
    // The triangles and their tree; a tree left for later is built here, on the calling thread, so
    // shapes built WhenAsked belong to one thread.
    btBvhTriangleMeshShape* rayShape() const;
    bool rayTreeBuilt() const;
    // What a ray object carries until it needs the tree: the same triangles with the same bounds,
    // without the tree (the tree itself once built). Nothing may pair with or query it.
    btCollisionShape* rayBounds() const;

private:
    struct Parts;
    MeshColliderShapes();
    std::shared_ptr<const CollisionMesh> mesh_;
    Vector3 scale_{1, 1, 1};
    std::unique_ptr<Parts> parts_;
};

} // namespace Engine
