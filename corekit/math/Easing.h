// Thirty easing curves and Linear: functions mapping progress p, normally 0..1, to an eased
// value that starts at 0 and ends at 1, faster or slower on the way, overshooting (Back,
// Elastic) or bouncing (Bounce). None clamps p; all compute in 32-bit floats. The formulas
// are the engine's tween eases (platform/tween/EaseCurves.h); EaseType numbers them as the
// engine's Ease does. Depends on platform/tween.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/tween/Ease.h"
#include "platform/tween/EaseCurves.h"

namespace CoreKit {

class Easing {
public:
    enum class EaseType : int32_t {
        Linear,
        QuadraticEaseIn,
        QuadraticEaseOut,
        QuadraticEaseInOut,
        CubicEaseIn,
        CubicEaseOut,
        CubicEaseInOut,
        QuarticEaseIn,
        QuarticEaseOut,
        QuarticEaseInOut,
        QuinticEaseIn,
        QuinticEaseOut,
        QuinticEaseInOut,
        SineEaseIn,
        SineEaseOut,
        SineEaseInOut,
        CircularEaseIn,
        CircularEaseOut,
        CircularEaseInOut,
        ExponentialEaseIn,
        ExponentialEaseOut,
        ExponentialEaseInOut,
        ElasticEaseIn,
        ElasticEaseOut,
        ElasticEaseInOut,
        BackEaseIn,
        BackEaseOut,
        BackEaseInOut,
        BounceEaseIn,
        BounceEaseOut,
        BounceEaseInOut,
    };

    Easing() = delete;

    static float Linear(float p) { return C::Linear(p); }
    // p²; -(p(p - 2)); halves of both
    static float QuadraticEaseIn(float p) { return C::InQuad(p); }
    static float QuadraticEaseOut(float p) { return C::OutQuad(p); }
    static float QuadraticEaseInOut(float p) { return C::InOutQuad(p); }
    // p³; (p - 1)³ + 1
    static float CubicEaseIn(float p) { return C::InCubic(p); }
    static float CubicEaseOut(float p) { return C::OutCubic(p); }
    static float CubicEaseInOut(float p) { return C::InOutCubic(p); }
    // p⁴; (p - 1)³(1 - p) + 1
    static float QuarticEaseIn(float p) { return C::InQuart(p); }
    static float QuarticEaseOut(float p) { return C::OutQuart(p); }
    static float QuarticEaseInOut(float p) { return C::InOutQuart(p); }
    // p⁵; (p - 1)⁵ + 1
    static float QuinticEaseIn(float p) { return C::InQuint(p); }
    static float QuinticEaseOut(float p) { return C::OutQuint(p); }
    static float QuinticEaseInOut(float p) { return C::InOutQuint(p); }
    // a quarter sine wave; half a cosine wave for in-out
    static float SineEaseIn(float p) { return C::InSine(p); }
    static float SineEaseOut(float p) { return C::OutSine(p); }
    static float SineEaseInOut(float p) { return C::InOutSine(p); }
    // quarter circles: 1 - √(1 - p²); √((2 - p)p)
    static float CircularEaseIn(float p) { return C::InCirc(p); }
    static float CircularEaseOut(float p) { return C::OutCirc(p); }
    static float CircularEaseInOut(float p) { return C::InOutCirc(p); }
    // 2^(10(p - 1)), exactly 0 at 0; 1 - 2^(-10p), p itself at about 1
    static float ExponentialEaseIn(float p) { return C::InExpo(p); }
    static float ExponentialEaseOut(float p) { return C::OutExpo(p); }
    static float ExponentialEaseInOut(float p) { return C::InOutExpo(p); }
    // a sine of 13π/2 per unit damped by 2^(10(p - 1)); swinging past 1 on the way out
    static float ElasticEaseIn(float p) { return C::InElastic(p); }
    static float ElasticEaseOut(float p) { return C::OutElastic(p); }
    static float ElasticEaseInOut(float p) { return C::InOutElastic(p); }
    // p³ - p·sin(pπ): dips below 0 before it rises (above 1 on the way out)
    static float BackEaseIn(float p) { return C::InBack(p); }
    static float BackEaseOut(float p) { return C::OutBack(p); }
    static float BackEaseInOut(float p) { return C::InOutBack(p); }
    // four parabolic arcs touching 1 at 4/11, 8/11 and 0.9 on the way out
    static float BounceEaseIn(float p) { return C::InBounce(p); }
    static float BounceEaseOut(float p) { return C::OutBounce(p); }
    static float BounceEaseInOut(float p) { return C::InOutBounce(p); }

    // The curve `easeType` names; Linear and any value outside the enumeration return p.
    static float Interpolate(float p, EaseType easeType) {
        return Engine::EaseValue(static_cast<Engine::Ease>(easeType), p);
    }

    // Moves the caller's progress by deltaTime / duration (backwards with `reverse`), holds it
    // to 0..1, writes it back and returns the curve's value there.
    static float Interpolate(float& currentTime, float duration, float deltaTime, bool reverse = false,
                             EaseType easeType = EaseType::Linear) {
        float step = deltaTime / duration;
        if (reverse) step = -step;
        if (std::isnan(step)) step = 0; // 0 / 0: no time over no duration moves nothing
        currentTime = std::clamp(currentTime + step, 0.0f, 1.0f);
        return Interpolate(currentTime, easeType);
    }

private:
    using C = Engine::EaseCurves;
};

static_assert(
    static_cast<int32_t>(Easing::EaseType::BounceEaseInOut) == static_cast<int32_t>(Engine::Ease::InOutBounce) &&
        static_cast<int32_t>(Easing::EaseType::SineEaseInOut) == static_cast<int32_t>(Engine::Ease::InOutSine) &&
        static_cast<int32_t>(Easing::EaseType::ExponentialEaseIn) == static_cast<int32_t>(Engine::Ease::InExpo),
    "EaseType and Engine::Ease number the curves alike");

} // namespace CoreKit
