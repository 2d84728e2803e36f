// The engine's HTML colour parser and formatter: "#RGB", "#RGBA", "#RRGGBB",
// "#RRGGBBAA" and the common colour names. Depends on Color.
#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/Color.h"

namespace Engine {

class ColorUtility {
public:
    // False (and `color` untouched) when the text is not a colour.
    static bool TryParseHtmlString(std::string_view text, Color& color);
    // "RRGGBB", upper case; each channel rounded half to even and limited to 0..255.
    static std::string ToHtmlStringRGB(const Color& color);
};

} // namespace Engine
