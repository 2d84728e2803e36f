#include "platform/core/ColorUtility.h"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace Engine {
namespace {

struct Named {
    const char* name;
    Color color;
};

// The names the parser knows, lower case.
const Named Names[] = {
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 160.0f / 255, 1}},
    {"lightblue", {173.0f / 255, 216.0f / 255, 230.0f / 255, 1}},
    {"purple", {128.0f / 255, 0, 128.0f / 255, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {192.0f / 255, 192.0f / 255, 192.0f / 255, 1}},
    {"grey", {128.0f / 255, 128.0f / 255, 128.0f / 255, 1}},
    {"gray", {128.0f / 255, 128.0f / 255, 128.0f / 255, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 165.0f / 255, 0, 1}},
    {"brown", {165.0f / 255, 42.0f / 255, 42.0f / 255, 1}},
    {"maroon", {128.0f / 255, 0, 0, 1}},
    {"green", {0, 128.0f / 255, 0, 1}},
    {"olive", {128.0f / 255, 128.0f / 255, 0, 1}},
    {"navy", {0, 0, 128.0f / 255, 1}},
    {"teal", {0, 128.0f / 255, 128.0f / 255, 1}},
    {"aqua", {0, 1, 1, 1}},
};

// Value of one hex digit in either case, or -1 for any other character, which the parser takes as
// a reason to reject the text.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& n : Names) {
            if (lower == n.name) {
                color = n.color;
                return true;
            }
        }
        return false;
    }
    std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return false;
    int v[8];
    for (size_t i = 0; i < digits.size(); ++i) {
        v[i] = Hex(digits[i]);
        if (v[i] < 0) return false;
    }
    float c[4] = {0, 0, 0, 1};
    if (digits.size() <= 4) {
        for (size_t i = 0; i < digits.size(); ++i)
            c[i] = static_cast<float>(v[i] * 17) / 255.0f;
    } else {
        for (size_t i = 0; i < digits.size() / 2; ++i)
            c[i] = static_cast<float>(v[2 * i] * 16 + v[2 * i + 1]) / 255.0f;
    }
    color = {c[0], c[1], c[2], c[3]};
    return true;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
    // For example, 0.5 gives 127.5, which rounds to 128 and prints as "80".
    auto channel = [](float f) {
        // nearbyint rounds half to even in the default rounding mode.
        double r = std::nearbyint(static_cast<double>(f) * 255.0);
        // Limiting before the cast keeps large values from overflowing int and each channel at two
        // digits, so six digits and the terminator fit in out.
        return static_cast<int>(std::clamp(r, 0.0, 255.0));
    };
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
    return out;
}

} // namespace Engine
