// The rubber conveyor belt's texture, one cleat per tile: a raised rib across the belt with its
// shadow, speckled rubber between, worn stripes at the edges. Registered with RenderAssets as
// "generated/belt-rubber"; its material tiles it along the belt. Depends on platform/render.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/Texture2D.h"

class BeltTexture {
public:
    static constexpr const char* Path = "generated/belt-rubber";
    // u runs across the belt, v along it; one tile holds one cleat.
    static std::unique_ptr<Engine::Texture2D> Generate(int32_t size = 256, uint32_t seed = 1);
    // Lets material files name it; a second call changes nothing.
    static void Register();
};
