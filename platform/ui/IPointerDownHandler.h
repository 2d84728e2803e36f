// A component that inherits this receives a press on it or a child without its own handler,
// from the UI event system. Depends on PointerEventData.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace Engine {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

} // namespace Engine
