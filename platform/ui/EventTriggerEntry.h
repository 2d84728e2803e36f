// One entry of an EventTrigger: the pointer event it answers and the Event
// raised with the pointer record. Depends on Event and PointerEventData.
#pragma once

#include <cstdint>

#include "platform/core/Event.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

enum class EventTriggerType : int32_t {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    BeginDrag,
    EndDrag
};

struct EventTriggerEntry {
    EventTriggerType eventId = EventTriggerType::PointerDown;
    Event<PointerEventData> callback;

    void Reflect(Fields& f) {
        f("eventId", eventId);
        f("callback", callback);
    }
};

} // namespace Engine
