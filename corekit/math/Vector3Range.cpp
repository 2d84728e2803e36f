/*
 * Treats the range as an axis-aligned box, applying one scalar rule per axis and joining the
 * results.
 */
#include "corekit/math/Vector3Range.h"

#include "corekit/math/detail/RangeRules.h"
#include "platform/core/Random.h"

namespace CoreKit {
using Engine::Vector3;

Vector3Range::Vector3Range(const Vector3& min, const Vector3& max) {
    this->min = min;
    this->max = max;
}

// One `time` drives all three axes, so results lie on the line through min and max, while Get()
// draws each axis separately and can land anywhere in the box.
Vector3 Vector3Range::Get(float time) const {
    using Engine::Math::Lerp;
    return {Lerp(min.x, max.x, time), Lerp(min.y, max.y, time), Lerp(min.z, max.z, time)};
}
Vector3 Vector3Range::Get() const {
    const float x = Engine::Random::Range(min.x, max.x);
    const float y = Engine::Random::Range(min.y, max.y);
    const float z = Engine::Random::Range(min.z, max.z);
    return {x, y, z};
}
// In a box from 0 to 10 on each axis, (12, -3, 5) becomes (10, 0, 5). A NaN component fails both
// comparisons and comes back as NaN.
Vector3 Vector3Range::Clamp(Vector3 val) const {
    return {detail::ClampValue(val.x, min.x, max.x), detail::ClampValue(val.y, min.y, max.y),
            detail::ClampValue(val.z, min.z, max.z)};
}
void Vector3Range::Clamp(Vector3* val) const { *val = Clamp(*val); }
// A box with equal bounds on one axis, such as z from 2 to 2, contains nothing here, but the
// inclusive test still accepts z = 2.
bool Vector3Range::IsInRangeExclusive(Vector3 val) const {
    return detail::Between(val.x, min.x, max.x) && detail::Between(val.y, min.y, max.y) &&
           detail::Between(val.z, min.z, max.z);
}
bool Vector3Range::IsInRangeInclusive(Vector3 val) const {
    return detail::Within(val.x, min.x, max.x) && detail::Within(val.y, min.y, max.y) &&
           detail::Within(val.z, min.z, max.z);
}

} // namespace CoreKit
