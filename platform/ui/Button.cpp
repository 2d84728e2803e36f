/*
 * Routes pointer clicks and direct calls through Press, which holds the one check that lets
 * onClick fire, and keeps the held-down state that drawing reads.
 */
#include "platform/ui/Button.h"

#include "platform/reflect/Fields.h"

namespace Engine {

void Button::Reflect(Fields& f) {
    f("interactable", interactable);
    f("onClick", onClick);
    f.Operation("Press", [this] { Press(); });
}

void Button::Press() {
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }
void Button::OnPointerDown(const PointerEventData&) { pressed_ = interactable; }
void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }
void Button::OnPointerExit(const PointerEventData&) { pressed_ = false; }

} // namespace Engine
