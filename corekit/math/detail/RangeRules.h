// The per-value rules every range applies, once for scalars and per component for vectors.
// Depends on nothing of ours.
#pragma once

namespace CoreKit::detail {

// min wins over max when the bounds are crossed: below min gives min, everything else above max gives max.
template <class T> T ClampValue(T val, T min, T max) {
    if (val < min) return min;
    if (val > max) return max;
    return val;
}

template <class T> bool Between(T val, T min, T max) { return min < val && val < max; }

template <class T> bool Within(T val, T min, T max) { return min <= val && val <= max; }

} // namespace CoreKit::detail
