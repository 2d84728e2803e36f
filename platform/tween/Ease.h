// Easing curves for tweens: how a tween's progress in [0, 1] maps to the share
// of the way from start to end. The formulas live in EaseCurves. Depends on EaseCurves.
#pragma once

#include <cstdint>

#include "platform/tween/EaseCurves.h"

namespace Engine {

// Numbered as CoreKit's EaseType, which names these same curves.
enum class Ease : int32_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InCirc,
    OutCirc,
    InOutCirc,
    InExpo,
    OutExpo,
    InOutExpo,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// A value outside the enumeration eases linearly. Tweens land on their end value by
// themselves, so a curve ending a float's rounding away from 1 never shows.
inline float EaseValue(Ease ease, float t) {
    using C = EaseCurves;
    switch (ease) {
    case Ease::Linear:
        return C::Linear(t);
    case Ease::InQuad:
        return C::InQuad(t);
    case Ease::OutQuad:
        return C::OutQuad(t);
    case Ease::InOutQuad:
        return C::InOutQuad(t);
    case Ease::InCubic:
        return C::InCubic(t);
    case Ease::OutCubic:
        return C::OutCubic(t);
    case Ease::InOutCubic:
        return C::InOutCubic(t);
    case Ease::InQuart:
        return C::InQuart(t);
    case Ease::OutQuart:
        return C::OutQuart(t);
    case Ease::InOutQuart:
        return C::InOutQuart(t);
    case Ease::InQuint:
        return C::InQuint(t);
    case Ease::OutQuint:
        return C::OutQuint(t);
    case Ease::InOutQuint:
        return C::InOutQuint(t);
    case Ease::InSine:
        return C::InSine(t);
    case Ease::OutSine:
        return C::OutSine(t);
    case Ease::InOutSine:
        return C::InOutSine(t);
    case Ease::InCirc:
        return C::InCirc(t);
    case Ease::OutCirc:
        return C::OutCirc(t);
    case Ease::InOutCirc:
        return C::InOutCirc(t);
    case Ease::InExpo:
        return C::InExpo(t);
    case Ease::OutExpo:
        return C::OutExpo(t);
    case Ease::InOutExpo:
        return C::InOutExpo(t);
    case Ease::InElastic:
        return C::InElastic(t);
    case Ease::OutElastic:
        return C::OutElastic(t);
    case Ease::InOutElastic:
        return C::InOutElastic(t);
    case Ease::InBack:
        return C::InBack(t);
    case Ease::OutBack:
        return C::OutBack(t);
    case Ease::InOutBack:
        return C::InOutBack(t);
    case Ease::InBounce:
        return C::InBounce(t);
    case Ease::OutBounce:
        return C::OutBounce(t);
    case Ease::InOutBounce:
        return C::InOutBounce(t);
    }
    return t;
}

} // namespace Engine
