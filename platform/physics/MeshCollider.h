// A collider made of a triangle mesh. Ray queries hit the triangles (and
// report texture coordinates); overlaps, triggers and dynamics use the convex
// hull of its vertices. Depends on Collider and CollisionMesh.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace Engine {

class MeshCollider : public Collider {
public:
    // Shared, so copies of an object share one mesh until either is given a new one.
    void SetMesh(CollisionMesh mesh);
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }

    ShapeKey shapeKey() const override;

protected:
    Bounds LocalBox() const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
    uint32_t version_ = 0;
};

} // namespace Engine
