// The text style of the value debugger's rows as the settings asset authors it: font size and
// the four rectangle offsets. Depends on platform/ui (RectOffset) and platform/reflect.
#pragma once

#include <cstdint>

#include "platform/reflect/Fields.h"
#include "platform/ui/RectOffset.h"

namespace CoreKit {

struct GUIStyleSettings {
    int32_t fontSize = 24;
    Engine::RectOffset border;
    Engine::RectOffset padding;
    Engine::RectOffset margin;
    Engine::RectOffset overflow;

    void Reflect(Engine::Fields& f) {
        f("fontSize", fontSize);
        f("border", border);
        f("padding", padding);
        f("margin", margin);
        f("overflow", overflow);
    }
};

} // namespace CoreKit
