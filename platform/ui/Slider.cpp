/*
 * Keeps a value inside a range and mirrors it in the anchors of the fill and handle rects. Setters
 * and pointer input all end in Set, which clamps, stores, moves the visuals and then raises the
 * event. A press records the grab offset that later drags subtract, so OnDrag relies on the
 * OnPointerDown before it.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void Slider::Reflect(Fields& f) {
    f("fillRect", fillRect);
    f("handleRect", handleRect);
    f("direction", direction);
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("wholeNumbers", wholeNumbers);
    f("value", value);
    f("interactable", interactable);
    f("onValueChanged", onValueChanged);
    f.Operation<float>("SetValue", [this](float v) { SetValue(v); });
    f.Operation<bool>("SetInteractable", [this](bool on) { interactable = on; });
}

// Authored values may lie outside the authored range; the slider never reports a value outside it.
void Slider::OnCreate() { Set(value, false); }

float Slider::Clamped(float v) const {
    // The bounds are sorted because minValue may be the larger one, and std::clamp requires lo <=
    // hi.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    const bool changed = v != value;
    value = v;
    // Runs even when the value is unchanged, since OnCreate needs the first placement and SetRange
    // can shift the handle under the same value. It also precedes the event, so listeners see the
    // moved handle.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero, so it counts as the start of the track.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetRange(float min, float max) {
    minValue = min;
    maxValue = max;
    // Clamps once, after both bounds are in place. A value of 8 under a new range of 0 to 5
    // becomes 5 and raises onValueChanged.
    SetValue(value);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    // Anchors grow rightwards and upwards, so reversed directions mirror the fraction: RightToLeft
    // at 0.25 puts the handle at 0.75 and the fill from 0.75 to 1.
    const float at = reversed ? 1 - t : t;
    if (auto fill = fillRect.Get()) {
        fill->anchorMin[axis] = reversed ? at : 0;
        fill->anchorMax[axis] = reversed ? 1 : at;
    }
    if (auto handle = handleRect.Get()) {
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

// The handle's anchors are fractions of its parent's rect, so that rect is what pointer positions
// are measured against. With no rect to use, the empty result makes DragTo return early.
ScreenRect Slider::TrackRect() const {
    if (auto handle = handleRect.Get()) {
        if (Transform* p = handle->transform().parent()) {
            if (auto track = p->sceneObject().GetComponent<RectTransform>()) return track->screenRect();
        }
    }
    if (auto own = GetComponent<RectTransform>()) return own->screenRect();
    return {};
}

void Slider::DragTo(Vector2 position) {
    const ScreenRect track = TrackRect();
    const int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    const float length = axis == 0 ? track.width : track.height;
    if (length <= 0) return;
    // With a track at x 100, 200 wide, and the handle centred at 200, a press at 205 stores an
    // offset of 5; subtracting it gives 0.5, and the handle stays put.
    const Vector2 p = position - grabOffset_;
    float t = ((axis == 0 ? p.x - track.x : p.y - track.y)) / length;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    if (!interactable) return;
    grabOffset_ = {0, 0};
    // Pressing the handle itself keeps it where it was grabbed; pressing the track jumps to the pointer.
    if (auto handle = handleRect.Get()) {
        const ScreenRect h = handle->screenRect();
        if (h.Contains(data.position)) grabOffset_ = data.position - h.center();
    }
    DragTo(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (interactable) DragTo(data.position);
}

} // namespace Engine
