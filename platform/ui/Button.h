// A control that raises onClick when a press is released over it without a
// drag, while interactable. Depends on Event and the pointer handler interfaces.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"

namespace Engine {

class Button final : public Component,
                     public IPointerClickHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerExitHandler {
public:
    bool interactable = true;
    Event<> onClick;

    void Reflect(Fields& f) override;
    // Raises onClick as a click would; for code and bots.
    void Press();
    // Held down by a pointer that has not left it yet; drawing darkens it meanwhile.
    bool isPressed() const { return pressed_; }

    void OnPointerClick(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;

private:
    bool pressed_ = false;
};

} // namespace Engine
