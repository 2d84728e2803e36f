// A component that inherits this receives every pointer movement while it is being dragged,
// from the UI event system. Depends on PointerEventData.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace Engine {

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

} // namespace Engine
