// An engine event without arguments, authored or added at run time.
// Depends on platform/core (Event).
#pragma once

#include "platform/core/Event.h"

namespace CoreKit {

class EmptyEvent : public Engine::Event<> {
public:
    EmptyEvent() = default;
};

} // namespace CoreKit
