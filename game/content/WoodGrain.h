// Generates plank textures with visible grain: layered sine rings bent by
// value noise, fine fibres along the grain, tinted per wood species.
// Depends on platform/render (Texture2D) and WoodSpecies.
#pragma once

#include <cstdint>
#include <memory>

#include "game/content/WoodSpecies.h"
#include "platform/render/Texture2D.h"

class WoodGrain {
public:
    // Bump with any change to the pixels Generate makes: copies kept on disk then go stale.
    static constexpr uint32_t Version = 1;
    static Engine::Color Tint(WoodSpecies species);
    // The grain runs along the texture's v axis.
    static std::unique_ptr<Engine::Texture2D> Generate(WoodSpecies species, int32_t size = 512, uint32_t seed = 1);
    // "pine", "oak", "walnut".
    static const char* Name(WoodSpecies species);
};
