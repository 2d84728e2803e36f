// Turns engine texture objects (the render library's Texture2D) into the GPU
// handles ImGui draws with; one source per process, which the application installs
// with a window. The UI only knows textures as Objects. Depends on Object.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Object.h"

namespace Engine {

class GuiTextures {
public:
    // The GL texture name of a texture object, 0 when it has none (not uploaded, not a texture).
    using Source = std::function<uint64_t(const Object& texture)>;

    static void SetSource(Source source);
    static uint64_t HandleOf(const Object* texture);
};

} // namespace Engine
