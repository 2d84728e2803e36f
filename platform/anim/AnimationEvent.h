// A call an animation clip makes at a time in the clip: an operation by name on
// the animator's object, with the argument of the kind that operation takes.
// Depends on the reflection declaration.
#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect/Fields.h"

namespace Engine {

struct AnimationEvent {
    float time = 0;
    std::string operation;
    // The one matching the operation's argument kind is passed; the others are ignored.
    float floatArgument = 0;
    int32_t intArgument = 0;
    std::string stringArgument;

    void Reflect(Fields& f) {
        f("time", time);
        f("operation", operation);
        f("floatArgument", floatArgument);
        f("intArgument", intArgument);
        f("stringArgument", stringArgument);
    }
};

} // namespace Engine
