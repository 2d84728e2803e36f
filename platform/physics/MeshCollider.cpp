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
    if (const Mesh* m = sharedMesh.Get(); m && (builtFrom_ != sharedMesh || m->version() != builtVersion_)) {
        CollisionMesh c;
        c.vertices = m->vertices();
        c.uv = m->uv();
        c.triangles = m->triangles();
        SetMesh(std::move(c));
        builtFrom_ = sharedMesh;
        builtVersion_ = m->version();
    }
    Collider::OnActivate();
}

void MeshCollider::SetMesh(CollisionMesh mesh) { SetMesh(std::make_shared<const CollisionMesh>(std::move(mesh))); }

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    prebuilt_.reset();
    ++version_;
}

void MeshCollider::SetMesh(std::shared_ptr<const MeshColliderShapes> shapes, Ref<Mesh> source) {
    mesh_ = shapes ? shapes->mesh() : nullptr;
    prebuilt_ = std::move(shapes);
    ++version_;
    if (const Mesh* m = source.Get()) {
        sharedMesh = source;
        builtFrom_ = source;
        builtVersion_ = m->version();
    }
}

Collider::ShapeKey MeshCollider::shapeKey() const {
    return {isTrigger ? 1.f : 0.f, center.x, center.y, center.z, float(version_ & 0xffffu),
            float(version_ >> 16), 0,        0};
}

Bounds MeshCollider::LocalBox() const {
    if (!mesh_ || mesh_->vertices.empty()) return {center, center};
    Vector3 lo = mesh_->vertices.front(), hi = lo;
    for (const Vector3& v : mesh_->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {center + lo, center + hi};
}

} // namespace Engine
