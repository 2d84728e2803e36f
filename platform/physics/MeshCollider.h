// A collider made of a triangle mesh. Ray queries hit the triangles (and
// report texture coordinates); overlaps, triggers and dynamics use the convex
// hull of its vertices. The triangles come from `sharedMesh` (by default the
// mesh of the object's MeshFilter) or from code, the shapes possibly ready-built.
// Depends on Collider, CollisionMesh, MeshColliderShapes and, in its source, the render Mesh.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"
#include "platform/physics/MeshColliderShapes.h"

namespace Engine {

class Mesh;

class MeshCollider : public Collider {
public:
    // The render mesh the triangles are read from when the collider becomes active.
    Ref<Mesh> sharedMesh;

    void Reflect(Fields& f) override;
    void OnActivate() override;

    // Shared, so copies of an object share one mesh until either is given a new one.
    void SetMesh(CollisionMesh mesh);
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    // Shapes built elsewhere (MeshColliderShapes::Build on a worker): the physics step swaps them in
    // instead of building hull and tree itself, as long as the object's scale is the one they were
    // built at. `source` is the render mesh they came from, so activation does not read it again.
    void SetMesh(std::shared_ptr<const MeshColliderShapes> shapes, Ref<Mesh> source = {});
    // The triangles; the first call after an activation that found a new render mesh reads it.
    const std::shared_ptr<const CollisionMesh>& mesh() const {
        if (readPending_) ReadPending();
        return mesh_;
    }
    const std::shared_ptr<const MeshColliderShapes>& prebuiltShapes() const {
        if (readPending_) ReadPending();
        return prebuilt_;
    }

    // The render mesh and its version the triangles were read from, or null when code gave them:
    // colliders of one source, version and scale can share one set of shapes.
    const Mesh* meshSource(uint64_t& version) const;
    ShapeKey shapeKey() const override;

protected:
    Bounds LocalBox() const override;

private:
    void ReadPending() const;

    // Mutable for the deferred read only: what the collider holds is the same once read.
    mutable std::shared_ptr<const CollisionMesh> mesh_;
    mutable std::shared_ptr<const MeshColliderShapes> prebuilt_;
    uint32_t version_ = 0;
    mutable Ref<Mesh> builtFrom_; // the render mesh and version mesh_ was read from
    mutable uint64_t builtVersion_ = 0;
    mutable bool readPending_ = false;    // activation found a new render mesh; not read yet
    mutable bool readFromSource_ = false; // mesh_ holds builtFrom_'s triangles at builtVersion_
};

} // namespace Engine
