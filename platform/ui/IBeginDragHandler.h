// A component that inherits this receives the pointer moving past the drag threshold after a press on it,
// from the UI event system. Depends on PointerEventData.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace Engine {

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

} // namespace Engine
