// One key of an animation track: a time in the clip and the value there.
// Depends on the reflection declaration and the engine math.
#pragma once

#include "platform/core/Math.h"
#include "platform/reflect/Fields.h"

namespace Engine {

struct Keyframe {
    float time = 0;
    Vector3 value{0, 0, 0};

    void Reflect(Fields& f) {
        f("time", time);
        f("value", value);
    }
};

} // namespace Engine
