// A range of floats: draws in the closed [min, max]. Depends on BaseRange.
#pragma once

#include "corekit/math/BaseRange.h"

namespace CoreKit {

class FloatRange : public BaseRange<float> {
public:
    FloatRange() = default;
    FloatRange(float min, float max);

    float Get(float lerpTime) const override;
    float Get() const override;
    float Clamp(float val) const override;
    void Clamp(float* val) const override;
    bool IsInRangeExclusive(float val) const override;
    bool IsInRangeInclusive(float val) const override;
};

} // namespace CoreKit
