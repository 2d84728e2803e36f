// Easing curves for tweens: how a tween's progress in [0, 1] maps to the share
// of the way from start to end. Depends on nothing of ours.
#pragma once

#include <cmath>
#include <cstdint>

namespace Engine {

enum class Ease : int32_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
};

// Every curve maps 0 to 0 and 1 to 1 exactly, so a finished tween lands on its end value.
inline float EaseValue(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        float u = 1.0f - t;
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    }
    case Ease::InOutSine:
        return t >= 1.0f ? 1.0f : 0.5f - 0.5f * std::cos(t * 3.14159265358979f);
    }
    return t;
}

} // namespace Engine
