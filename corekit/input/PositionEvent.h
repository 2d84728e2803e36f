// An engine event carrying one 2D vector (a position or a movement).
// Depends on platform/ui.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Event.h"

namespace CoreKit {

class PositionEvent : public Engine::Event<Engine::Vector2> {
public:
    PositionEvent() = default;
};

} // namespace CoreKit
