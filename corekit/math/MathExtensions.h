// Division with a fallback for a zero divisor, for floats and 32-bit integers.
// Depends on nothing of ours.
#pragma once

#include <cstdint>

namespace CoreKit {

class MathExtensions {
public:
    MathExtensions() = delete;

    // defaultValue when b is 0 or -0, else a / b.
    static float SafeDivide(float a, float b, float defaultValue = 0);
    // defaultValue when b is 0, else the quotient truncated toward zero; the smallest
    // integer over -1, the one quotient that does not fit, gives the smallest integer.
    static int32_t SafeDivide(int32_t a, int32_t b, int32_t defaultValue = 0);
};

} // namespace CoreKit
