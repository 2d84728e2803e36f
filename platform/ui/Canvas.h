// A screen-space overlay root: its subtree is laid out over the whole screen,
// scaled by the CanvasScaler beside it, and drawn and hit-tested in sort order.
// Depends on platform/core and platform/input (screen size).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/ScreenRect.h"

namespace Engine {

class Canvas final : public Component {
public:
    int32_t sortOrder = 0; // higher canvases are drawn later and hit first
    // Lays the subtree out in the screen's safe area (clear of a notch or home bar), not the whole screen.
    bool fitSafeArea = false;

    void Reflect(Fields& f) override;

    // Pixels per canvas unit, from the CanvasScaler on this object (1 without one).
    float scaleFactor() const;
    // The rect its children are laid out in: the whole screen, or its safe area with fitSafeArea.
    ScreenRect rect() const;

    // The screen size in pixels as Input reports it (540 x 960 when no Input is installed).
    static Vector2 ScreenSize();
    // The screen less the insets Input reports, kept at least 1 x 1 pixel.
    static ScreenRect SafeArea();
    // Objects of this canvas back to front: depth-first in child order, active ones only,
    // leaving out the subtrees of nested canvases (they are canvases of their own).
    std::vector<SceneObject*> Elements() const;

    // Enabled canvases of active objects of that world, back to front: by sort order, then creation order.
    static std::vector<Canvas*> InDrawOrder(const World& world);
};

} // namespace Engine
