// Generates plank textures with visible grain: layered sine rings bent by
// value noise, fine fibres along the grain, tinted per wood species.
// Depends on platform/render (Texture2D) and WoodKind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/content/WoodKind.h"
#include "platform/render/Texture2D.h"

class WoodGrain {
public:
    // Bump with any change to the pixels Generate makes: copies kept on disk then go stale.
    static constexpr uint32_t Version = 1;
    static Engine::Color Tint(WoodKind species);
    // The grain runs along the texture's v axis.
    static std::unique_ptr<Engine::Texture2D> Generate(WoodKind species, int32_t size = 512, uint32_t seed = 1);
    // Generate's pixels as RGBA rows, bottom row first, without a texture object: safe off the main thread.
    static std::vector<uint8_t> Pixels(WoodKind species, int32_t size = 512, uint32_t seed = 1);
    // A texture named as Generate names it, holding `rgba` (size * size * 4 bytes).
    static std::unique_ptr<Engine::Texture2D> Wrap(WoodKind species, int32_t size, std::vector<uint8_t> rgba);
    // "pine", "oak", "walnut".
    static const char* Name(WoodKind species);
};
