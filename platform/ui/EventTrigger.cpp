#include "platform/ui/EventTrigger.h"

#include "platform/reflect/Fields.h"

namespace Engine {

void EventTrigger::Reflect(Fields& f) { f("triggers", triggers); }

Event<PointerEventData>& EventTrigger::Entry(EventTriggerType type) {
    for (auto& e : triggers) {
        if (e.eventId == type) return e.callback;
    }
    triggers.push_back({type, {}});
    return triggers.back().callback;
}

void EventTrigger::Raise(EventTriggerType type, const PointerEventData& data) {
    // An entry's listener may destroy this trigger or edit the list; walk a copy of the matching events.
    std::vector<Event<PointerEventData>> due;
    for (auto& e : triggers) {
        if (e.eventId == type) due.push_back(e.callback);
    }
    for (auto& ev : due)
        ev.Invoke(data);
}

} // namespace Engine
