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

// The triangles' bounds at `scale` as Bullet's own search along each axis finds them (the first
// corner in triangle order that is further out wins), kept with the triangles so the shapes read
// them instead of searching all triangles six times each. Throws std::out_of_range for a triangle
// that names a vertex that is not there.
void Bounds(const CollisionMesh& mesh, const Vector3& scale, btVector3& lo, btVector3& hi) {
    const auto& idx = mesh.triangles;
    const int32_t count = int32_t(mesh.vertices.size());
    lo = hi = ToBt(mesh.vertices[size_t(std::clamp(idx[0], 0, count - 1))] * scale);
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] < 0 || idx[t + 1] < 0 || idx[t + 2] < 0 || idx[t] >= count || idx[t + 1] >= count ||
            idx[t + 2] >= count) {
            throw std::out_of_range("triangle " + std::to_string(t / 3) + " names a vertex out of range");
        }
        for (size_t i = 0; i < 3; ++i) {
            const btVector3 c = ToBt(mesh.vertices[size_t(idx[t + i])] * scale);
            for (int k = 0; k < 3; ++k) {
                if (c[k] < lo[k]) lo[k] = c[k];
                if (c[k] > hi[k]) hi[k] = c[k];
            }
        }
    }
}

// Triangle i of the Bullet mesh is triangle i of ours, which the UV lookup relies on. The indices
// were checked by Bounds.
void AddTriangles(const CollisionMesh& mesh, const Vector3& scale, btTriangleMesh& out) {
    const auto& idx = mesh.triangles;
    out.preallocateVertices(int(idx.size()));
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        out.addTriangle(ToBt(mesh.vertices[size_t(idx[t])] * scale), ToBt(mesh.vertices[size_t(idx[t + 1])] * scale),
                        ToBt(mesh.vertices[size_t(idx[t + 2])] * scale), false);
    }
}
} // namespace

// What shapes of one mesh at any scale share: the hull's corners at scale 1 (a scale maps them onto
// the corners of the scaled hull) and the triangles' bounds at scale 1 (a positive scale maps them
// onto the scaled bounds, corner for corner, as multiplying by it keeps every order).
struct UnitShape {
    std::vector<btVector3> hull;
    btVector3 lo, hi;
};

struct MeshColliderShapes::Parts {
    btConvexHullShape hull;
    std::shared_ptr<const UnitShape> unit;
    btTriangleMesh triangles;
    bool trianglesLater = false; // filled by the first rayShape()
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
    if (!parts_->rays) {
        if (parts_->trianglesLater) AddTriangles(*mesh_, scale_, parts_->triangles);
        parts_->trianglesLater = false;
        parts_->rays = std::make_unique<btBvhTriangleMeshShape>(&parts_->triangles, true);
    }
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
    const btVector3 s = ToBt(scale);
    const bool lent = hullFrom && hullFrom->mesh_ == mesh;
    btVector3 lo, hi;
    if (lent) {
        p.unit = hullFrom->parts_->unit;
    } else {
        auto unit = std::make_shared<UnitShape>();
        btConvexHullShape points;
        for (const Vector3& v : mesh->vertices)
            points.addPoint(ToBt(v), false);
        points.optimizeConvexHull();
        unit->hull.assign(points.getUnscaledPoints(), points.getUnscaledPoints() + points.getNumPoints());
        Bounds(*mesh, {1, 1, 1}, unit->lo, unit->hi);
        p.unit = std::move(unit);
    }
    for (const btVector3& corner : p.unit->hull)
        p.hull.addPoint(corner * s, false);
    p.hull.recalcLocalAabb();
    p.hull.setMargin(HullMargin);
    if (lent && scale.x > 0 && scale.y > 0 && scale.z > 0) {
        // The mesh was checked when it was first built; its triangles wait for a ray.
        lo = p.unit->lo * s;
        hi = p.unit->hi * s;
        p.trianglesLater = true;
    } else {
        Bounds(*mesh, scale, lo, hi);
    }
    if (!p.trianglesLater || tree == RayTree::Now) {
        p.trianglesLater = false;
        AddTriangles(*mesh, scale, p.triangles);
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
