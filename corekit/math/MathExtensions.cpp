#include "corekit/math/MathExtensions.h"

#include <limits>

namespace CoreKit {

float MathExtensions::SafeDivide(float a, float b, float defaultValue) { return b == 0 ? defaultValue : a / b; }

int32_t MathExtensions::SafeDivide(int32_t a, int32_t b, int32_t defaultValue) {
    if (b == 0) return defaultValue;
    // The hardware traps on this one; the wrapped result is what two's complement gives.
    if (b == -1 && a == std::numeric_limits<int32_t>::min()) return a;
    return a / b;
}

} // namespace CoreKit
