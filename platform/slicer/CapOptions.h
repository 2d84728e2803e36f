// How the slicer dresses the faces it adds on the cut. Depends on nothing.
#pragma once

namespace Engine {

struct CapOptions {
    // Cap uv are the cut's plane coordinates (object units) times this, so a tiling wood texture shows grain.
    float uvScale = 1.0f;
};

} // namespace Engine
