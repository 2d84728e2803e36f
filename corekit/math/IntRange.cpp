#include "corekit/math/IntRange.h"

#include <limits>

#include "corekit/math/detail/RangeRules.h"
#include "platform/core/Random.h"

namespace CoreKit {

IntRange::IntRange(int32_t min, int32_t max) {
    this->min = min;
    this->max = max;
}

int32_t IntRange::Get(float lerpTime) const {
    const float v = Engine::Math::Lerp(static_cast<float>(min), static_cast<float>(max), lerpTime);
    // Bounds near the ends of int32 round to a float just outside it; converting that would be undefined.
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
int32_t IntRange::Get() const { return Engine::Random::Range(min, max); }
int32_t IntRange::Clamp(int32_t val) const { return detail::ClampValue(val, min, max); }
void IntRange::Clamp(int32_t* val) const { *val = Clamp(*val); }
bool IntRange::IsInRangeExclusive(int32_t val) const { return detail::Between(val, min, max); }
bool IntRange::IsInRangeInclusive(int32_t val) const { return detail::Within(val, min, max); }

} // namespace CoreKit
