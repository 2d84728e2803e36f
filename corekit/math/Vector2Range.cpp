/*
 * Treats the range as an axis-aligned rectangle by running the same scalar rule on x and on y,
 * neither axis affecting the other.
 */
#include "corekit/math/Vector2Range.h"

#include "corekit/math/detail/RangeRules.h"
#include "platform/core/Random.h"

namespace CoreKit {
using Engine::Vector2;

// The bounds are kept as given, not sorted. With x bounds 5 and 1, Clamp turns 3 into 5, and both
// range tests fail for every x.
Vector2Range::Vector2Range(const Vector2& min, const Vector2& max) {
    this->min = min;
    this->max = max;
}

Vector2 Vector2Range::Get(float time) const {
    return {Engine::Math::Lerp(min.x, max.x, time), Engine::Math::Lerp(min.y, max.y, time)};
}
Vector2 Vector2Range::Get() const {
    const float x = Engine::Random::Range(min.x, max.x);
    const float y = Engine::Random::Range(min.y, max.y);
    return {x, y};
}
Vector2 Vector2Range::Clamp(Vector2 val) const {
    return {detail::ClampValue(val.x, min.x, max.x), detail::ClampValue(val.y, min.y, max.y)};
}
// Passing the value picks the by-value overload, so this does not call itself; `val` must not be
// null.
void Vector2Range::Clamp(Vector2* val) const { *val = Clamp(*val); }
bool Vector2Range::IsInRangeExclusive(Vector2 val) const {
    return detail::Between(val.x, min.x, max.x) && detail::Between(val.y, min.y, max.y);
}
bool Vector2Range::IsInRangeInclusive(Vector2 val) const {
    return detail::Within(val.x, min.x, max.x) && detail::Within(val.y, min.y, max.y);
}

} // namespace CoreKit
