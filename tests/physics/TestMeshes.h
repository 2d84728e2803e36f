// Meshes the physics tests build colliders from: a textured unit cube.
// Depends on CollisionMesh only.
#pragma once

#include "platform/physics/CollisionMesh.h"

namespace Engine::Testing {

// A unit cube centred on the origin, four vertices per face; on every face u
// runs along the face's first in-plane axis and v along its second, 0..1.
inline CollisionMesh TexturedCube() {
    CollisionMesh m;
    // normal axis, first in-plane axis, second in-plane axis
    const int faces[6][3] = {{2, 0, 1}, {2, 0, 1}, {0, 2, 1}, {0, 2, 1}, {1, 0, 2}, {1, 0, 2}};
    for (int f = 0; f < 6; ++f) {
        const float side = (f % 2 == 0) ? 0.5f : -0.5f;
        const int n = faces[f][0], a = faces[f][1], b = faces[f][2];
        const int32_t base = int32_t(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            const float u = (k == 1 || k == 2) ? 1.f : 0.f, v = (k >= 2) ? 1.f : 0.f;
            Vector3 p{0, 0, 0};
            p[n] = side;
            p[a] = u - 0.5f;
            p[b] = v - 0.5f;
            m.vertices.push_back(p);
            m.uv.push_back({u, v});
        }
        for (int32_t i : {0, 1, 2, 0, 2, 3})
            m.triangles.push_back(base + i);
    }
    return m;
}

} // namespace Engine::Testing
