// An engine event carrying one 2D vector (a position or a movement).
// Depends on platform/core (Event, Math).
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace CoreKit {

class PositionEvent : public Engine::Event<Engine::Vector2> {
public:
    PositionEvent() = default;
};

} // namespace CoreKit
