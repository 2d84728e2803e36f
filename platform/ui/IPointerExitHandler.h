// A component that inherits this receives the pointer leaving it,
// from the UI event system. Depends on PointerEventData.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace Engine {

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& data) = 0;
};

} // namespace Engine
