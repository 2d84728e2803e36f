// A state of an Animator: its name, the clip it plays and the playback speed.
// Depends on the reflection declaration.
#pragma once

#include <string>

#include "platform/reflect/Fields.h"

namespace Engine {

struct AnimatorState {
    std::string name;
    std::string clip;
    float speed = 1;

    void Reflect(Fields& f) {
        f("name", name);
        f("clip", clip);
        f("speed", speed);
    }
};

} // namespace Engine
