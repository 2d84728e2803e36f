#include "platform/physics/MeshColliderShapes.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

namespace {
// Hull margins inflate the hull; kept small so overlaps start where the mesh does.
constexpr btScalar HullMargin = 0.004f;
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }

// The tree's own base without the tree: Bullet's code turns the bounds into boxes, so an object
// carrying it sits in the broadphase exactly where it will with the tree.
class TriangleBounds final : public btTriangleMeshShape {
public:
    explicit TriangleBounds(btStridingMeshInterface* mesh) : btTriangleMeshShape(mesh) {}
};
} // namespace

struct MeshColliderShapes::Parts {
    btConvexHullShape hull;
    // The hull's corners at scale 1: any scale maps them onto the corners of the scaled hull.
    std::shared_ptr<const std::vector<btVector3>> unitHull;
    btTriangleMesh triangles;
    // Both after `triangles`, which they read.
    std::unique_ptr<btBvhTriangleMeshShape> rays;
    std::unique_ptr<TriangleBounds> bounds; // until `rays` is built
    ~Parts() {
        rays.reset();
        bounds.reset();
    }
};

MeshColliderShapes::MeshColliderShapes() : parts_(std::make_unique<Parts>()) {}
MeshColliderShapes::~MeshColliderShapes() = default;

btCollisionShape* MeshColliderShapes::hull() const { return &parts_->hull; }
btBvhTriangleMeshShape* MeshColliderShapes::rayShape() const {
    if (!parts_->rays) parts_->rays = std::make_unique<btBvhTriangleMeshShape>(&parts_->triangles, true);
    return parts_->rays.get();
}

bool MeshColliderShapes::rayTreeBuilt() const { return parts_->rays != nullptr; }

btCollisionShape* MeshColliderShapes::rayBounds() const {
    if (parts_->rays) return parts_->rays.get();
    return parts_->bounds.get();
}

std::shared_ptr<const MeshColliderShapes> MeshColliderShapes::Build(std::shared_ptr<const CollisionMesh> mesh,
                                                                    const Vector3& scale, RayTree tree,
                                                                    const MeshColliderShapes* hullFrom) {
    if (!mesh || mesh->vertices.empty() || mesh->TriangleCount() == 0)
        throw std::invalid_argument("collision mesh has no triangles");
    std::shared_ptr<MeshColliderShapes> out(new MeshColliderShapes());
    Parts& p = *out->parts_;
    if (hullFrom && hullFrom->mesh_ == mesh) {
        p.unitHull = hullFrom->parts_->unitHull;
    } else {
        btConvexHullShape unit;
        for (const Vector3& v : mesh->vertices)
            unit.addPoint(ToBt(v), false);
        unit.optimizeConvexHull();
        p.unitHull = std::make_shared<const std::vector<btVector3>>(unit.getUnscaledPoints(),
                                                                    unit.getUnscaledPoints() + unit.getNumPoints());
    }
    const btVector3 s = ToBt(scale);
    for (const btVector3& corner : *p.unitHull)
        p.hull.addPoint(corner * s, false);
    p.hull.recalcLocalAabb();
    p.hull.setMargin(HullMargin);
    const auto& idx = mesh->triangles;
    const int32_t count = int32_t(mesh->vertices.size());
    p.triangles.preallocateVertices(int(idx.size()));
    // The triangles' bounds as Bullet's own search along each axis finds them (the first corner in
    // triangle order that is further out wins, the margin of 0 added), kept with the triangles so the
    // shapes read them instead of searching all triangles six times each.
    const btVector3 first = ToBt(mesh->vertices[size_t(std::clamp(idx[0], 0, count - 1))] * scale);
    btVector3 lo = first, hi = first;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] < 0 || idx[t + 1] < 0 || idx[t + 2] < 0 || idx[t] >= count || idx[t + 1] >= count ||
            idx[t + 2] >= count) {
            throw std::out_of_range("triangle " + std::to_string(t / 3) + " names a vertex out of range");
        }
        // Triangle i of the Bullet mesh is triangle i of ours, which the UV lookup relies on.
        const btVector3 corners[3] = {ToBt(mesh->vertices[size_t(idx[t])] * scale),
                                      ToBt(mesh->vertices[size_t(idx[t + 1])] * scale),
                                      ToBt(mesh->vertices[size_t(idx[t + 2])] * scale)};
        for (const btVector3& c : corners) {
            for (int k = 0; k < 3; ++k) {
                if (c[k] < lo[k]) lo[k] = c[k];
                if (c[k] > hi[k]) hi[k] = c[k];
            }
        }
        p.triangles.addTriangle(corners[0], corners[1], corners[2], false);
    }
    constexpr btScalar Margin = 0; // a concave shape's
    p.triangles.setPremadeAabb(lo - btVector3(Margin, Margin, Margin), hi + btVector3(Margin, Margin, Margin));
    if (tree == RayTree::Now) {
        p.rays = std::make_unique<btBvhTriangleMeshShape>(&p.triangles, true);
    } else {
        p.bounds = std::make_unique<TriangleBounds>(&p.triangles);
    }
    out->mesh_ = std::move(mesh);
    out->scale_ = scale;
    return out;
}

} // namespace Engine
