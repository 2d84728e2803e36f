// The game's grain textures, one per wood species, registered with RenderAssets as "generated/wood-pine", "-oak" and
// "-walnut"; a World keeps each across scene loads, the app's cache folder across starts. Per process. Depends on
// platform/render, platform/services (AppPaths), WoodGrain, WoodTextureCache and WoodTexturePrefetch (pixels
// made in the background at start-up, when the app runs one).
#pragma once

#include <cstdint>

class WoodTextures {
public:
    // The size of each generated texture in pixels, square.
    static constexpr int32_t Size = 512;
    // The generator's seed for every species.
    static constexpr uint32_t Seed = 1;
    // Lets scene and material files name the wood textures. The application and every test that
    // loads the game's files call it before the first load; calling it again changes nothing.
    static void Register();
};
