// The fixed argument an authored listener passes to an operation that takes
// one, for each argument kind an operation may have. Depends on Ref and the reflection types.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Ref.h"
#include "platform/reflect/Fields.h"

namespace Engine {

struct ListenerArgument {
    // When the event's own argument fits the operation it is passed instead of the fixed value.
    bool fromEvent = true;
    bool boolValue = false;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    Ref<Object> objectValue;

    void Reflect(Fields& f) {
        f("fromEvent", fromEvent);
        f("bool", boolValue);
        f("int", intValue);
        f("float", floatValue);
        f("string", stringValue);
        f("object", objectValue);
    }
};

} // namespace Engine
