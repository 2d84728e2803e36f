// What a scene query reports for one collider it hit.
// Depends on Ref and the engine math; Collider is only named.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Engine {

class Collider;

struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    // Interpolated from the hit triangle's vertices on mesh colliders with texture coordinates; 0,0 elsewhere.
    Vector2 textureCoord{0, 0};
    int32_t triangleIndex = -1;
};

} // namespace Engine
