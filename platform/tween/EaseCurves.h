// The easing formulas, one function per curve, each mapping progress p to the eased share,
// computed in 32-bit floats and never clamping p. Tweens and CoreKit's Easing both read them
// here, so each formula exists once. Depends on the standard library only.
#pragma once

#include <cmath>
#include <limits>

namespace Engine {

class EaseCurves {
public:
    static float Linear(float p) { return p; }

    static float InQuad(float p) { return p * p; }
    static float OutQuad(float p) { return -(p * (p - 2)); }
    static float InOutQuad(float p) { return p < 0.5f ? 2 * p * p : (-2 * p * p) + (4 * p) - 1; }

    static float InCubic(float p) { return p * p * p; }
    static float OutCubic(float p) {
        const float f = p - 1;
        return f * f * f + 1;
    }
    static float InOutCubic(float p) {
        if (p < 0.5f) return 4 * p * p * p;
        const float f = (2 * p) - 2;
        return 0.5f * f * f * f + 1;
    }

    static float InQuart(float p) { return p * p * p * p; }
    static float OutQuart(float p) {
        const float f = p - 1;
        return f * f * f * (1 - p) + 1;
    }
    static float InOutQuart(float p) {
        if (p < 0.5f) return 8 * p * p * p * p;
        const float f = p - 1;
        return -8 * f * f * f * f + 1;
    }

    static float InQuint(float p) { return p * p * p * p * p; }
    static float OutQuint(float p) {
        const float f = p - 1;
        return f * f * f * f * f + 1;
    }
    static float InOutQuint(float p) {
        if (p < 0.5f) return 16 * p * p * p * p * p;
        const float f = (2 * p) - 2;
        return 0.5f * f * f * f * f * f + 1;
    }

    static float InSine(float p) { return std::sin((p - 1) * HalfPi) + 1; }
    static float OutSine(float p) { return std::sin(p * HalfPi); }
    static float InOutSine(float p) { return 0.5f * (1 - std::cos(p * Pi)); }

    static float InCirc(float p) { return 1 - std::sqrt(1 - (p * p)); }
    static float OutCirc(float p) { return std::sqrt((2 - p) * p); }
    static float InOutCirc(float p) {
        if (p < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * (p * p)));
        return 0.5f * (std::sqrt(-((2 * p) - 3) * ((2 * p) - 1)) + 1);
    }

    // Only the in-curve tests exactly; the others use the tolerant comparison below.
    static float InExpo(float p) { return p == 0.0f ? p : std::exp2(10 * (p - 1)); }
    static float OutExpo(float p) { return Approximately(p, 1) ? p : 1 - std::exp2(-10 * p); }
    static float InOutExpo(float p) {
        if (Approximately(p, 0) || Approximately(p, 1)) return p;
        if (p < 0.5f) return 0.5f * std::exp2((20 * p) - 10);
        return -0.5f * std::exp2((-20 * p) + 10) + 1;
    }

    static float InElastic(float p) { return std::sin(Elastic * p) * std::exp2(10 * (p - 1)); }
    static float OutElastic(float p) { return std::sin(-Elastic * (p + 1)) * std::exp2(-10 * p) + 1; }
    static float InOutElastic(float p) {
        if (p < 0.5f) return 0.5f * std::sin(Elastic * (2 * p)) * std::exp2(10 * ((2 * p) - 1));
        const float q = (2 * p) - 1;
        return 0.5f * (std::sin(-Elastic * (q + 1)) * std::exp2(-10 * q) + 2);
    }

    // The sine term alone makes the overshoot.
    static float InBack(float p) { return p * p * p - p * std::sin(p * Pi); }
    static float OutBack(float p) {
        const float f = 1 - p;
        return 1 - (f * f * f - f * std::sin(f * Pi));
    }
    static float InOutBack(float p) {
        if (p < 0.5f) {
            const float f = 2 * p;
            return 0.5f * (f * f * f - f * std::sin(f * Pi));
        }
        const float f = 1 - ((2 * p) - 1);
        return 0.5f * (1 - (f * f * f - f * std::sin(f * Pi))) + 0.5f;
    }

    static float InBounce(float p) { return 1 - OutBounce(1 - p); }
    // Four parabolic arcs meeting at 4/11, 8/11 and 0.9.
    static float OutBounce(float p) {
        if (p < 4 / 11.0f) return 121 * p * p * 0.0625f;
        if (p < 8 / 11.0f) return 9.075f * p * p - 9.9f * p + 3.4f;
        if (p < 0.9f) return 12.066482f * p * p - 19.635458f * p + 8.898061f;
        return 10.8f * p * p - 20.52f * p + 10.72f;
    }
    static float InOutBounce(float p) {
        if (p < 0.5f) return 0.5f * (1 - OutBounce(1 - 2 * p));
        return 0.5f * OutBounce(2 * p - 1) + 0.5f;
    }

    // Relative to the larger magnitude, with a floor of eight of the smallest positive float:
    // near 0 practically exact, near 1 within about 0.000001.
    static bool Approximately(float a, float b) {
        const float floor = std::numeric_limits<float>::denorm_min() * 8;
        return std::abs(b - a) < std::fmax(0.000001f * std::fmax(std::abs(a), std::abs(b)), floor);
    }

private:
    static constexpr float Pi = 3.1415927f;
    static constexpr float HalfPi = 1.5707964f;
    static constexpr float Elastic = 20.420353f; // 13 * HalfPi
};

} // namespace Engine
