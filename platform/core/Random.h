// The one shared seedable random source, per process. Floats fall in the closed
// [min, max], integers in the half-open [min, max) (equal bounds give min).
// Depends on the engine math (glm).
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace Engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static float Value(); // [0, 1]
    static float Range(float min, float max);
    static int32_t Range(int32_t min, int32_t max);
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Quaternion Rotation(); // uniform over all rotations
};

} // namespace Engine
