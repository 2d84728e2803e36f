// A half-line: origin and unit direction. Depends on the engine math.
#pragma once

#include "platform/core/Math.h"

namespace Engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace Engine
