// One live particle of a ParticleSystem, in world space. Depends on the engine math.
#pragma once

#include "platform/core/Math.h"

namespace Engine {

struct Particle {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    Color color = Color::White();
    float size = 0.1f;
    float age = 0;
    float lifetime = 1;
};

} // namespace Engine
