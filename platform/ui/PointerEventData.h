// The record the UI event system hands to pointer handlers and event triggers:
// positions in screen pixels (origin bottom-left), movement, press state and the
// objects involved. Depends on platform/core and the reflection types.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Fields.h"

namespace Engine {

enum class PointerButton : int32_t { Left, Right, Middle };

struct PointerEventData {
    Vector2 position{0, 0};
    Vector2 delta{0, 0};         // movement since the previous pointer event
    Vector2 pressPosition{0, 0}; // where the current press began
    PointerButton button = PointerButton::Left;
    int32_t clickCount = 0; // presses in quick succession, counting this one
    float clickTime = 0;    // unscaled time of the last click
    bool dragging = false;  // begin-drag was raised for the current press
    bool eligibleForClick = false;
    Ref<SceneObject> hitObject; // topmost raycast target under the pointer, if any
    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> pointerDrag;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }

    void Reflect(Fields& f) {
        f("position", position);
        f("delta", delta);
        f("pressPosition", pressPosition);
        f("button", button);
        f("clickCount", clickCount);
        f("clickTime", clickTime);
        f("dragging", dragging);
        f("eligibleForClick", eligibleForClick);
        f("hitObject", hitObject);
        f("pointerEnter", pointerEnter);
        f("pointerPress", pointerPress);
        f("pointerDrag", pointerDrag);
    }
};

} // namespace Engine
