// A hidden SDL window with a current OpenGL 3.3 core context, for tools, tests
// and benchmarks that draw without the app's window. Depends on SDL2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class GlContext {
public:
    // Null when no context can be made (no display, no GL); `why` says what failed.
    static std::unique_ptr<GlContext> Create(int32_t width, int32_t height, std::string* why = nullptr);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    void Resize(int32_t width, int32_t height);
    void Swap();

private:
    GlContext() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
};

} // namespace Engine
