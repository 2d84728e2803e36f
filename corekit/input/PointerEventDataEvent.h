// An engine event carrying the UI event system's pointer record, unscaled.
// Depends on platform/core (Event) and platform/ui (PointerEventData).
#pragma once

#include "platform/core/Event.h"
#include "platform/ui/PointerEventData.h"

namespace CoreKit {

class PointerEventDataEvent : public Engine::Event<Engine::PointerEventData> {
public:
    PointerEventDataEvent() = default;
};

} // namespace CoreKit
