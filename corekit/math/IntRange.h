// A range of 32-bit integers: draws in the half-open [min, max) (equal bounds give min);
// interpolation runs on floats and truncates toward zero. Depends on BaseRange.
#pragma once

#include <cstdint>

#include "corekit/math/BaseRange.h"

namespace CoreKit {

class IntRange : public BaseRange<int32_t> {
public:
    IntRange() = default;
    IntRange(int32_t min, int32_t max);

    // Bounds 0 and 10 at 0.55 give 5; bounds -10 and 0 at 0.45 give -5.
    int32_t Get(float lerpTime) const override;
    int32_t Get() const override;
    int32_t Clamp(int32_t val) const override;
    void Clamp(int32_t* val) const override;
    bool IsInRangeExclusive(int32_t val) const override;
    bool IsInRangeInclusive(int32_t val) const override;
};

} // namespace CoreKit
