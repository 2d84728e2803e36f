// Log messages wrapped in a colour tag, "<color=#RRGGBB>message</color>".
// Depends on platform/core.
#pragma once

#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/reflect/Color.h"

namespace CoreKit {

class DebugExtensions {
public:
    // The first parameter only picks the overload.
    static void Log(const Engine::Object& c, std::string_view message, const Engine::Color& color);
    static void Log(const void* c, std::string_view message, const Engine::Color& color);
    static void Log(const Engine::Log& c, std::string_view message, const Engine::Color& color);
};

} // namespace CoreKit
