// Where a frame's pointer events come from: the window (SDL2), a script or a
// recording. Depends on PointerEvent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/PointerEvent.h"

namespace Engine {

class InputSource {
public:
    virtual ~InputSource() = default;
    // The events of frame `frame` (1 for the first frame), in order.
    virtual std::vector<PointerEvent> Poll(uint64_t frame) = 0;
};

} // namespace Engine
