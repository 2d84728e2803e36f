#include "corekit/input/InputPanel.h"

#include "corekit/extensions/CustomHeaderAttribute.h"
#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"

namespace CoreKit {

using Engine::PointerEventData;

void InputPanel::Reflect(Engine::Fields& f) {
    f("OnDragFullInfo", onDragFullInfo, CustomHeaderAttribute("Full Info Events", true));
    f("OnPointerDownFullInfo", onPointerDownFullInfo);
    f("OnPointerUpFullInfo", onPointerUpFullInfo);
    f("OnPointerExitFullInfo", onPointerExitFullInfo);
    f("OnDragDelta", onDragDelta, CustomHeaderAttribute("Delta Event", true));
    f("OnDragPosition", onDragPosition, CustomHeaderAttribute("Position Events", true));
    f("OnPointDownPosition", onPointDownPosition);
    f("OnPointerUpPosition", onPointerUpPosition);
    f("OnPointerExitPosition", onPointerExitPosition);
    f("OnPointerDownEvent", onPointerDownEvent, CustomHeaderAttribute("Pointer Events", true));
    f("OnPointerUpEvent", onPointerUpEvent);
    f("OnPointerExitEvent", onPointerExitEvent);
    f.Operation("Enable", [this] { Enable(); });
    f.Operation("Disable", [this] { Disable(); });
}

void InputPanel::OnCreate() { inputImage_ = GetComponent<Engine::Image>(); }

void InputPanel::Enable() { inputImage_->SetEnabled(true); }
void InputPanel::Disable() { inputImage_->SetEnabled(false); }

// The width alone sets the factor for both axes, which keeps proportions: at 3072 pixels wide it
// is 0.5, so position (300, 200) becomes (150, 100).
float InputPanel::Scale() { return 1536.0f / static_cast<float>(Engine::Input::screenWidth()); }

void InputPanel::OnDrag(const PointerEventData& data) {
    onDragDelta.Invoke(data.delta * Scale());
    onDragPosition.Invoke(data.position * Scale());
    onDragFullInfo.Invoke(data);
}

void InputPanel::OnPointerDown(const PointerEventData& data) {
    onPointDownPosition.Invoke(data.position * Scale());
    onPointerDownEvent.Invoke();
    onPointerDownFullInfo.Invoke(data);
}

void InputPanel::OnPointerUp(const PointerEventData& data) {
    onPointerUpPosition.Invoke(data.position * Scale());
    onPointerUpEvent.Invoke();
    onPointerUpFullInfo.Invoke(data);
}

void InputPanel::OnPointerExit(const PointerEventData& data) {
    onPointerExitPosition.Invoke(data.position * Scale());
    onPointerExitEvent.Invoke();
    onPointerExitFullInfo.Invoke(data);
}

} // namespace CoreKit
