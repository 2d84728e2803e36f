// How a Canvas maps canvas units to screen pixels: a constant factor, a
// reference resolution matched by width or height, or a physical size at a DPI.
// Depends on platform/core.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Engine {

class CanvasScaler final : public Component {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode : int32_t { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit : int32_t { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;                   // constant pixel size
    Vector2 referenceResolution{1080, 1920}; // scale with screen size
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;     // 0 follows the width, 1 the height
    Unit physicalUnit = Unit::Points; // constant physical size: one canvas unit is one of these
    float screenDpi = 0;              // 0 uses fallbackScreenDpi
    float fallbackScreenDpi = 96;

    void Reflect(Fields& f) override;

    // Pixels per canvas unit on a screen of that size in pixels.
    float ComputeScale(Vector2 screenSize) const;
};

} // namespace Engine
