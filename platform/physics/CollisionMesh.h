// The triangles a MeshCollider is built from: positions, optional texture
// coordinates (one per vertex) and three vertex indices per triangle.
// Depends on the engine math only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace Engine {

struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int32_t> triangles;

    size_t TriangleCount() const { return triangles.size() / 3; }
};

} // namespace Engine
