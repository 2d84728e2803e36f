#include "corekit/extensions/DebugExtensions.h"

#include <string>

#include "platform/core/ColorUtility.h"

namespace CoreKit {
namespace {
void Write(std::string_view message, const Engine::Color& color) {
    Engine::Log::Info("<color=#" + Engine::ColorUtility::ToHtmlStringRGB(color) + ">" + std::string(message) +
                      "</color>");
}
} // namespace

void DebugExtensions::Log(const Engine::Object&, std::string_view message, const Engine::Color& color) {
    Write(message, color);
}
void DebugExtensions::Log(const void*, std::string_view message, const Engine::Color& color) { Write(message, color); }
void DebugExtensions::Log(const Engine::Log&, std::string_view message, const Engine::Color& color) {
    Write(message, color);
}

} // namespace CoreKit
