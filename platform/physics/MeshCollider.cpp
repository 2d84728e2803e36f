#include "platform/physics/MeshCollider.h"

#include "platform/reflect/ComponentRegistry.h"

WOODLINE_COMPONENT(Engine::MeshCollider)

namespace Engine {

void MeshCollider::SetMesh(CollisionMesh mesh) { SetMesh(std::make_shared<const CollisionMesh>(std::move(mesh))); }

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    ++version_;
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
