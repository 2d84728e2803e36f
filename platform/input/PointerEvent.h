// One raw pointer event of a frame: press, move or release at a screen position
// in pixels (origin bottom-left, y up). Depends on the engine math.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace Engine {

enum class PointerAction : int32_t { Down, Move, Up };

struct PointerEvent {
    PointerAction action;
    Vector2 position;
    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

} // namespace Engine
