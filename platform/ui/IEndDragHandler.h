// A component that inherits this receives the release that ends its drag,
// from the UI event system. Depends on PointerEventData.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace Engine {

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

} // namespace Engine
