// Generates plank textures with visible grain: layered sine rings bent by
// value noise, fine fibres along the grain, tinted per wood species.
// Depends on Texture2D.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Texture2D.h"

namespace Engine {

enum class WoodSpecies : int32_t { Pine, Oak, Walnut };

class WoodGrain {
public:
    static Color Tint(WoodSpecies species);
    // The grain runs along the texture's v axis.
    static std::unique_ptr<Texture2D> Generate(WoodSpecies species, int32_t size = 512, uint32_t seed = 1);
    // "pine", "oak", "walnut".
    static std::optional<WoodSpecies> Parse(const std::string& name);
};

} // namespace Engine
