// A pair of bounds of one type, authored like any field, from which code draws random
// values, reads interpolated ones, clamps values and tests them. Nothing keeps min at or
// below max, and nothing swaps them. Depends on platform/reflect.
#pragma once

#include "platform/reflect/Fields.h"

namespace CoreKit {

template <class T> class BaseRange {
public:
    T min{};
    T max{};

    virtual ~BaseRange() = default;

    // The value `time` of the way from min to max, with `time` held to 0..1.
    virtual T Get(float time) const = 0;
    // A random value between the bounds, from the engine's shared random source.
    virtual T Get() const = 0;
    // Below min gives min, else above max gives max, else the value itself (per component).
    virtual T Clamp(T val) const = 0;
    // The same, in place on the caller's variable.
    virtual void Clamp(T* val) const = 0;
    // min < val < max (for every component); never for a not-a-number.
    virtual bool IsInRangeExclusive(T val) const = 0;
    // min <= val <= max (for every component); never for a not-a-number.
    virtual bool IsInRangeInclusive(T val) const = 0;

    void Reflect(Engine::Fields& f) {
        f("min", min);
        f("max", max);
    }

protected:
    BaseRange() = default;
    BaseRange(const BaseRange&) = default;
    BaseRange& operator=(const BaseRange&) = default;
};

} // namespace CoreKit
