// Four integer edge widths (left, right, top, bottom) for margins, padding,
// borders and overflow of immediate-GUI styles. Depends on the reflection types.
#pragma once

#include <cstdint>

#include "platform/reflect/Fields.h"

namespace Engine {

struct RectOffset {
    int32_t left = 0, right = 0, top = 0, bottom = 0;

    int32_t horizontal() const { return left + right; }
    int32_t vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;

    void Reflect(Fields& f) {
        f("left", left);
        f("right", right);
        f("top", top);
        f("bottom", bottom);
    }
};

} // namespace Engine
