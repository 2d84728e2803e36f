// An engine event without arguments, authored or added at run time.
// Depends on platform/ui.
#pragma once

#include "platform/ui/Event.h"

namespace CoreKit {

class EmptyEvent : public Engine::Event<> {
public:
    EmptyEvent() = default;
};

} // namespace CoreKit
