// A rectangle of the immediate GUI in screen pixels, measured from the top-left
// corner of the screen (y down), as GUI code lays out controls. Depends on nothing.
#pragma once

namespace Engine {

struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;

    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    friend bool operator==(const GuiRect&, const GuiRect&) = default;
};

} // namespace Engine
