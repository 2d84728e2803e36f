// Layout of a UI element inside its parent's rectangle: anchors, pivot,
// anchored position and size delta in canvas units; computes the screen rect in
// pixels. Depends on platform/core and ScreenRect; Canvas gives the root rect and scale.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/ScreenRect.h"

namespace Engine {

class Canvas;

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0}; // pivot relative to the anchor reference point, canvas units
    Vector2 sizeDelta{100, 100};    // size beyond the anchors' span, canvas units

    void Reflect(Fields& f) override;

    // This element's rect given its parent's rect in pixels and the canvas scale (pixels per canvas unit).
    ScreenRect ComputeRect(const ScreenRect& parent, float scale) const;
    // The rect on screen now: walks up to the nearest Canvas. Without a canvas the parent is the whole screen.
    ScreenRect screenRect() const;
    // The screen rect of any object under a canvas; one without a RectTransform has its parent's rect.
    static ScreenRect RectOf(const SceneObject& object);
    // The canvas this element is laid out in, if any.
    Canvas* canvas() const;

    // Pins both anchors to one point and sets the size: the common case of a fixed-size element.
    void SetAnchoredBox(Vector2 anchor, Vector2 position, Vector2 size);
};

} // namespace Engine
