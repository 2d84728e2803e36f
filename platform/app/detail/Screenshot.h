// Reads the GL framebuffer and writes it as a PNG. Depends on OpenGL and stb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class Screenshot {
public:
    // RGBA rows, bottom row first, as GL reads them.
    static std::vector<uint8_t> ReadFramebuffer(int32_t width, int32_t height);
    // Writes top row first; throws std::runtime_error when the file cannot be written.
    static void WritePng(const std::string& path, int32_t width, int32_t height,
                         const std::vector<uint8_t>& bottomUpRgba);
};

} // namespace Engine
