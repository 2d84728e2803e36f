#include "platform/app/detail/Screenshot.h"

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <stdexcept>

namespace Engine {

std::vector<uint8_t> Screenshot::ReadFramebuffer(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Stops GL from padding rows, which the buffer size leaves no room for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void Screenshot::WritePng(const std::string& path, int32_t width, int32_t height,
                          const std::vector<uint8_t>& bottomUpRgba) {
    // Flip here rather than through stb's flag, which is process-wide state.
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> topDown(bottomUpRgba.size());
    for (int32_t row = 0; row < height; ++row) {
        std::copy_n(bottomUpRgba.data() + static_cast<size_t>(height - 1 - row) * stride, stride,
                    topDown.data() + static_cast<size_t>(row) * stride);
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(stride))) {
        throw std::runtime_error("cannot write the screenshot " + path);
    }
}

} // namespace Engine
