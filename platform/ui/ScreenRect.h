// An axis-aligned rectangle in screen pixels: x, y of its lower-left corner
// (origin bottom-left, y up), width and height. Depends on the engine math.
#pragma once

#include "platform/core/Math.h"

namespace Engine {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so a point on a shared edge hits the front one.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

} // namespace Engine
