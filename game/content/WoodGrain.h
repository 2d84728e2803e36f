// Generates plank textures with visible grain: layered sine rings bent by
// value noise, fine fibres along the grain, tinted per wood species.
// Depends on platform/render (Texture2D) and WoodKind.
#pragma once

#include <cstdint>
#include <memory>

#include "game/content/WoodKind.h"
#include "platform/render/Texture2D.h"

class WoodGrain {
public:
    // Bump with any change to the pixels Generate makes: copies kept on disk then go stale.
    static constexpr uint32_t Version = 1;
    static Engine::Color Tint(WoodKind species);
    // The grain runs along the texture's v axis.
    static std::unique_ptr<Engine::Texture2D> Generate(WoodKind species, int32_t size = 512, uint32_t seed = 1);
    // "pine", "oak", "walnut".
    static const char* Name(WoodKind species);
};
