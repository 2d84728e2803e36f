// A number of particles emitted at once at a time within a particle system's cycle.
// Depends on the reflection declaration.
#pragma once

#include <cstdint>

#include "platform/reflect/Fields.h"

namespace Engine {

struct ParticleBurst {
    float time = 0;
    int32_t count = 10;
    void Reflect(Fields& f) {
        f("time", time);
        f("count", count);
    }
};

} // namespace Engine
