/*
 * Implements the float range by passing its bounds to the engine's interpolation and random source
 * and to the shared range rules.
 */
#include "corekit/math/FloatRange.h"

#include "corekit/math/detail/RangeRules.h"
#include "platform/core/Random.h"

namespace CoreKit {

FloatRange::FloatRange(float min, float max) {
    this->min = min;
    this->max = max;
}

// Bounds 2 and 6 at 0.25 give 3.
float FloatRange::Get(float lerpTime) const { return Engine::Math::Lerp(min, max, lerpTime); }
float FloatRange::Get() const { return Engine::Random::Range(min, max); }
float FloatRange::Clamp(float val) const { return detail::ClampValue(val, min, max); }
// Goes through the by-value overload, so both clamp alike; val must not be null.
void FloatRange::Clamp(float* val) const { *val = Clamp(*val); }
bool FloatRange::IsInRangeExclusive(float val) const { return detail::Between(val, min, max); }
bool FloatRange::IsInRangeInclusive(float val) const { return detail::Within(val, min, max); }

} // namespace CoreKit
