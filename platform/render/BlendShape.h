// One named blend shape of a mesh: per-vertex position and normal offsets at
// full weight (100). Depends on the engine math.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Engine {

struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals; // empty: normals are not moved
};

} // namespace Engine
