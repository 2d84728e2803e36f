// Raises authored or run-time Events for chosen pointer events on its object,
// each entry in list order. Depends on EventTriggerEntry and the pointer handlers.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/EventTriggerEntry.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"

namespace Engine {

// Implements all eight handler interfaces whether or not triggers holds a matching entry, so a
// lookup by interface finds this component even when Raise then has no Event to invoke.
class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
public:
    // Several entries may share an eventId: Raise invokes them all, while Entry returns only the
    // first. The reference Entry returns points into this vector, so adding an entry may
    // invalidate it.
    std::vector<EventTriggerEntry> triggers;

    void Reflect(Fields& f) override;
    // The Event of the first entry for that type, added when there is none.
    Event<PointerEventData>& Entry(EventTriggerType type);

    void OnPointerEnter(const PointerEventData& data) override { Raise(EventTriggerType::PointerEnter, data); }
    void OnPointerExit(const PointerEventData& data) override { Raise(EventTriggerType::PointerExit, data); }
    void OnPointerDown(const PointerEventData& data) override { Raise(EventTriggerType::PointerDown, data); }
    void OnPointerUp(const PointerEventData& data) override { Raise(EventTriggerType::PointerUp, data); }
    void OnPointerClick(const PointerEventData& data) override { Raise(EventTriggerType::PointerClick, data); }
    // The pairing goes by name, not by position: in EventTriggerType, Drag comes before BeginDrag.
    void OnBeginDrag(const PointerEventData& data) override { Raise(EventTriggerType::BeginDrag, data); }
    void OnDrag(const PointerEventData& data) override { Raise(EventTriggerType::Drag, data); }
    void OnEndDrag(const PointerEventData& data) override { Raise(EventTriggerType::EndDrag, data); }

private:
    // Collects the matching callbacks before invoking the first, so an entry added by a listener
    // first answers the next event, and one removed meanwhile is still invoked in this one.
    void Raise(EventTriggerType type, const PointerEventData& data);
};

} // namespace Engine
