// Parses an HTML colour string through the engine's parser.
// Depends on platform/core.
#pragma once

#include <string_view>

#include "platform/core/ColorUtility.h"
#include "platform/core/Component.h"

namespace CoreKit {

class ColorExtensions {
public:
    // The component only picks the overload.
    static bool TryGetColor(const Engine::Component&, std::string_view hex, Engine::Color& color) {
        return Engine::ColorUtility::TryParseHtmlString(hex, color);
    }
};

} // namespace CoreKit
