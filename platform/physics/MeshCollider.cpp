/*
 * Holds the triangles of a mesh collider, taken from a render mesh or from code, and signals new
 * ones through a version counter. Activation merely notes that the render mesh is new; mesh(),
 * prebuiltShapes() or meshSource() then has ReadPending copy the arrays. The SetMesh overloads
 * cancel such a waiting read, so what code gave last wins.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/reflect/Fields.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace Engine {

void MeshCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("sharedMesh", sharedMesh);
}

void MeshCollider::OnActivate() {
    if (!sharedMesh) {
        if (auto filter = GetComponent<MeshFilter>()) sharedMesh = filter->mesh;
    }
    // The arrays are read when the triangles are first asked for (the physics step, a query), not
    // here: a copy that is handed ready shapes before then, as a cut's copy is, never reads them.
    if (const Mesh* m = sharedMesh.Get(); m && (builtFrom_ != sharedMesh || m->version() != builtVersion_)) {
        readPending_ = true;
        // Raised before the read, so shapeKey() already differs and the physics rebuilds the
        // collider.
        ++version_;
    }
    Collider::OnActivate();
}

void MeshCollider::ReadPending() const {
    readPending_ = false;
    const Mesh* m = sharedMesh.Get();
    if (!m) return;
    auto c = std::make_shared<CollisionMesh>();
    c->vertices = m->vertices();
    c->uv = m->uv();
    c->triangles = m->triangles();
    mesh_ = std::move(c);
    prebuilt_.reset();
    builtFrom_ = sharedMesh;
    builtVersion_ = m->version();
    readFromSource_ = true;
}

void MeshCollider::SetMesh(CollisionMesh mesh) { SetMesh(std::make_shared<const CollisionMesh>(std::move(mesh))); }

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    readPending_ = false;
    readFromSource_ = false;
    mesh_ = std::move(mesh);
    prebuilt_.reset();
    ++version_;
}

void MeshCollider::SetMesh(std::shared_ptr<const MeshColliderShapes> shapes, Ref<Mesh> source) {
    readPending_ = false;
    mesh_ = shapes ? shapes->mesh() : nullptr;
    prebuilt_ = std::move(shapes);
    ++version_;
    readFromSource_ = false;
    // Recording the source and its version makes OnActivate find nothing new, so the given shapes
    // are kept.
    if (const Mesh* m = source.Get()) {
        sharedMesh = source;
        builtFrom_ = source;
        builtVersion_ = m->version();
    }
}

const Mesh* MeshCollider::meshSource(uint64_t& version) const {
    if (readPending_) ReadPending();
    version = builtVersion_;
    return readFromSource_ ? builtFrom_.Get() : nullptr;
}

Collider::ShapeKey MeshCollider::shapeKey() const {
    // A float holds whole numbers exactly up to 2^24, so the 32-bit version goes in as two 16-bit
    // halves: 65537 gives 1 and 1.
    return {isTrigger ? 1.f : 0.f, center.x, center.y, center.z, float(version_ & 0xffffu),
            float(version_ >> 16), 0,        0};
}

Bounds MeshCollider::LocalBox() const {
    const auto& m = mesh();
    if (!m || m->vertices.empty()) return {center, center};
    Vector3 lo = m->vertices.front(), hi = lo;
    for (const Vector3& v : m->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {center + lo, center + hi};
}

} // namespace Engine
