#include "platform/ui/RectTransform.h"

#include "platform/core/SceneObject.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/Canvas.h"

namespace Engine {

void RectTransform::Reflect(Fields& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
}

// In a 200x100 parent at the origin, with anchors and pivot at 0.5, sizeDelta 40x20 and scale 2,
// the size is 80x40 and the corner (60, 30).
ScreenRect RectTransform::ComputeRect(const ScreenRect& parent, float scale) const {
    const Vector2 lo = parent.min() + parent.size() * anchorMin;
    const Vector2 hi = parent.min() + parent.size() * anchorMax;
    const Vector2 size = (hi - lo) + sizeDelta * scale;
    const Vector2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition * scale;
    const Vector2 corner = pivotAt - size * pivot;
    return {corner.x, corner.y, size.x, size.y};
}

namespace {
// Objects without a RectTransform pass their parent's rect through.
ScreenRect RectIn(const SceneObject& object, float scale, const ScreenRect& screen) {
    if (auto canvas = object.GetComponent<Canvas>()) return canvas->fitSafeArea ? canvas->rect() : screen;
    Transform* parent = object.transform().parent();
    ScreenRect parentRect = parent ? RectIn(parent->sceneObject(), scale, screen) : screen;
    if (auto rt = object.GetComponent<RectTransform>()) return rt->ComputeRect(parentRect, scale);
    return parentRect;
}
} // namespace

Canvas* RectTransform::canvas() const { return sceneObject().GetComponentInParents<Canvas>().Get(); }

ScreenRect RectTransform::RectOf(const SceneObject& object) {
    const Canvas* c = object.GetComponentInParents<Canvas>().Get();
    const Vector2 screen = Canvas::ScreenSize();
    return RectIn(object, c ? c->scaleFactor() : 1.0f, {0, 0, screen.x, screen.y});
}

ScreenRect RectTransform::screenRect() const { return RectOf(sceneObject()); }

void RectTransform::SetAnchoredBox(Vector2 anchor, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

} // namespace Engine
