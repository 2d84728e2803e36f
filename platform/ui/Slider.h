// A value in [minValue, maxValue] set from code or by pressing and dragging
// along its track; raises onValueChanged when the value changes and moves its
// handle and fill rects. Depends on Event, RectTransform and the pointer handlers.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class Slider final : public Component, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;   // stretched from the start to the value
    Ref<RectTransform> handleRect; // anchored at the value; its parent's rect is the track
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    bool interactable = true;
    Event<float> onValueChanged;

    void Reflect(Fields& f) override;
    void OnCreate() override;

    // Clamps (and rounds for whole numbers); raises onValueChanged only when the stored value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    void SetRange(float min, float max);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    ScreenRect TrackRect() const;
    void DragTo(Vector2 position);

    Vector2 grabOffset_{0, 0}; // keeps the handle under the finger when it was pressed on the handle
};

} // namespace Engine
