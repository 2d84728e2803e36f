/*
 * Turns each pointer callback into several events, fired in a fixed order: scaled vectors first,
 * then, except for drags, an event without arguments, and last the unscaled record. Listeners of
 * the record therefore work in different units from listeners of the positions. OnCreate has to
 * run before Enable or Disable, because it fetches the image they switch.
 */
#include "corekit/input/InputPanel.h"

#include "corekit/extensions/CustomHeaderAttribute.h"
#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"

namespace CoreKit {

using Engine::PointerEventData;

void InputPanel::Reflect(Engine::Fields& f) {
    // A header goes with the first event of its group, so a new event belongs beside its own kind.
    f("OnDragFullInfo", OnDragFullInfo, CustomHeaderAttribute("Full Info Events", true));
    f("OnPointerDownFullInfo", OnPointerDownFullInfo);
    f("OnPointerUpFullInfo", OnPointerUpFullInfo);
    f("OnPointerExitFullInfo", OnPointerExitFullInfo);
    f("OnDragDelta", OnDragDelta, CustomHeaderAttribute("Delta Event", true));
    f("OnDragPosition", OnDragPosition, CustomHeaderAttribute("Position Events", true));
    f("OnPointDownPosition", OnPointDownPosition);
    f("OnPointerUpPosition", OnPointerUpPosition);
    f("OnPointerExitPosition", OnPointerExitPosition);
    f("OnPointerDownEvent", OnPointerDownEvent, CustomHeaderAttribute("Pointer Events", true));
    f("OnPointerUpEvent", OnPointerUpEvent);
    f("OnPointerExitEvent", OnPointerExitEvent);
    f.Operation("Enable", [this] { Enable(); });
    f.Operation("Disable", [this] { Disable(); });
}

void InputPanel::OnCreate() { inputImage = GetComponent<Engine::Image>(); }

void InputPanel::Enable() { inputImage->SetEnabled(true); }
void InputPanel::Disable() { inputImage->SetEnabled(false); }

// The width alone sets the factor for both axes, which keeps proportions: at 3072 pixels wide it
// is 0.5, so position (300, 200) becomes (150, 100).
float InputPanel::Scale() { return 1536.0f / static_cast<float>(Engine::Input::screenWidth()); }

void InputPanel::OnDrag(const PointerEventData& data) {
    OnDragDelta.Invoke(data.delta * Scale());
    OnDragPosition.Invoke(data.position * Scale());
    OnDragFullInfo.Invoke(data);
}

void InputPanel::OnPointerDown(const PointerEventData& data) {
    OnPointDownPosition.Invoke(data.position * Scale());
    OnPointerDownEvent.Invoke();
    OnPointerDownFullInfo.Invoke(data);
}

void InputPanel::OnPointerUp(const PointerEventData& data) {
    OnPointerUpPosition.Invoke(data.position * Scale());
    OnPointerUpEvent.Invoke();
    OnPointerUpFullInfo.Invoke(data);
}

void InputPanel::OnPointerExit(const PointerEventData& data) {
    OnPointerExitPosition.Invoke(data.position * Scale());
    OnPointerExitEvent.Invoke();
    OnPointerExitFullInfo.Invoke(data);
}

} // namespace CoreKit
