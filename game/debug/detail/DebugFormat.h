// Number texts of the debug read-outs: one decimal ("0.0") and whole numbers ("0."), halves rounded
// away from zero as the read-outs were designed to show them. Depends on the standard library.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace DebugFormat {

inline std::string Rounded(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\xE2\x88\x9E" : "-\xE2\x88\x9E"; // the infinity sign
    const double scale = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
    double r = std::round(value * scale) / scale;
    if (r == 0) r = 0; // no "-0.0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    return buf;
}

inline std::string OneDecimal(double value) { return Rounded(value, 1); }
inline std::string Whole(double value) { return Rounded(value, 0); }

} // namespace DebugFormat
