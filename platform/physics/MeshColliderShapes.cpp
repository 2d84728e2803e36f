#include "platform/physics/MeshColliderShapes.h"

#include <btBulletCollisionCommon.h>

#include <stdexcept>
#include <string>

namespace Engine {

namespace {
// Hull margins inflate the hull; kept small so overlaps start where the mesh does.
constexpr btScalar HullMargin = 0.004f;
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
} // namespace

struct MeshColliderShapes::Parts {
    btConvexHullShape hull;
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> rays; // after `triangles`, which it reads
    ~Parts() { rays.reset(); }
};

MeshColliderShapes::MeshColliderShapes() : parts_(std::make_unique<Parts>()) {}
MeshColliderShapes::~MeshColliderShapes() = default;

btCollisionShape* MeshColliderShapes::hull() const { return &parts_->hull; }
btBvhTriangleMeshShape* MeshColliderShapes::rayShape() const { return parts_->rays.get(); }

std::shared_ptr<const MeshColliderShapes> MeshColliderShapes::Build(std::shared_ptr<const CollisionMesh> mesh,
                                                                    const Vector3& scale) {
    if (!mesh || mesh->vertices.empty() || mesh->TriangleCount() == 0)
        throw std::invalid_argument("collision mesh has no triangles");
    std::shared_ptr<MeshColliderShapes> out(new MeshColliderShapes());
    Parts& p = *out->parts_;
    for (const Vector3& v : mesh->vertices)
        p.hull.addPoint(ToBt(v * scale), false);
    p.hull.recalcLocalAabb();
    p.hull.optimizeConvexHull();
    p.hull.setMargin(HullMargin);
    const auto& idx = mesh->triangles;
    const int32_t count = int32_t(mesh->vertices.size());
    p.triangles.preallocateVertices(int(idx.size()));
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] < 0 || idx[t + 1] < 0 || idx[t + 2] < 0 || idx[t] >= count || idx[t + 1] >= count ||
            idx[t + 2] >= count) {
            throw std::out_of_range("triangle " + std::to_string(t / 3) + " names a vertex out of range");
        }
        // Triangle i of the Bullet mesh is triangle i of ours, which the UV lookup relies on.
        p.triangles.addTriangle(ToBt(mesh->vertices[size_t(idx[t])] * scale),
                                ToBt(mesh->vertices[size_t(idx[t + 1])] * scale),
                                ToBt(mesh->vertices[size_t(idx[t + 2])] * scale), false);
    }
    p.rays = std::make_unique<btBvhTriangleMeshShape>(&p.triangles, true);
    out->mesh_ = std::move(mesh);
    out->scale_ = scale;
    return out;
}

} // namespace Engine
