// The slicer's own mesh: plain arrays, no engine object, so a worker thread can own one.
// Converts from and to a render Mesh. Depends on Mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace Engine {

struct SliceMesh {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    // Three indices per triangle, one list per sub-mesh (material).
    std::vector<std::vector<int32_t>> subMeshes;

    size_t TriangleCount() const;

    // Copies `mesh`; missing normals are computed from the faces, missing uv are zero.
    static SliceMesh From(const Mesh& mesh);
    // The same from a mesh's shared arrays (Mesh::ShareGeometry), on any thread.
    static SliceMesh From(const Mesh::Geometry& geometry);
    // Replaces `mesh`'s geometry with a copy of these arrays (bounds recalculated, one version bump).
    void ApplyTo(Mesh& mesh) const;
    // The same, moving the arrays in and leaving this one empty.
    void MoveTo(Mesh& mesh);
};

} // namespace Engine
