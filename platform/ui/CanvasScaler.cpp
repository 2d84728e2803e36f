#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/Fields.h"

namespace Engine {

void CanvasScaler::Reflect(Fields& f) {
    f("uiScaleMode", uiScaleMode);
    f("scaleFactor", scaleFactor);
    f("referenceResolution", referenceResolution);
    f("screenMatchMode", screenMatchMode);
    f("matchWidthOrHeight", matchWidthOrHeight);
    f("physicalUnit", physicalUnit);
    f("screenDpi", screenDpi);
    f("fallbackScreenDpi", fallbackScreenDpi);
}

float CanvasScaler::ComputeScale(Vector2 screen) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        return scaleFactor;
    case ScaleMode::ScaleWithScreenSize: {
        if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
        const float rw = screen.x / referenceResolution.x;
        const float rh = screen.y / referenceResolution.y;
        switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
            return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
        }
        // Blending in log space treats halving and doubling alike, so 0.5 sits between them.
        const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        return std::exp2(std::log2(rw) * (1 - t) + std::log2(rh) * t);
    }
    case ScaleMode::ConstantPhysicalSize: {
        const float dpi = screenDpi > 0 ? screenDpi : fallbackScreenDpi;
        float perInch = 72;
        switch (physicalUnit) {
        case Unit::Centimeters:
            perInch = 2.54f;
            break;
        case Unit::Millimeters:
            perInch = 25.4f;
            break;
        case Unit::Inches:
            perInch = 1;
            break;
        case Unit::Points:
            perInch = 72;
            break;
        case Unit::Picas:
            perInch = 6;
            break;
        }
        return dpi / perInch;
    }
    }
    return 1;
}

} // namespace Engine
