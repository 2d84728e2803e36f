#include "game/content/BeltTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderAssets.h"

using Engine::Color;
using Engine::Texture2D;

namespace {

float Speckle(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffff) / 65535.0f;
}

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

} // namespace

std::unique_ptr<Texture2D> BeltTexture::Generate(int32_t size, uint32_t seed) {
    auto tex = std::make_unique<Texture2D>(size, size, Color::White(), "belt-rubber");
    tex->repeat = true;
    const Color rubber{0.34f, 0.33f, 0.32f, 1}, rib{0.48f, 0.47f, 0.45f, 1}, shade{0.18f, 0.17f, 0.17f, 1};
    std::vector<Color> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    // The edge stripes depend on the column only and the rib on the row only: each worked out once, with the
    // same arithmetic as per pixel, so the texture is the same bit for bit.
    std::vector<float> edges(static_cast<size_t>(size));
    for (int32_t x = 0; x < size; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
        // Worn, lighter stripes just inside both edges.
        edges[static_cast<size_t>(x)] = std::max(Smooth(0.015f, 0.025f, u) * (1 - Smooth(0.045f, 0.055f, u)),
                                                 Smooth(0.945f, 0.955f, u) * (1 - Smooth(0.975f, 0.985f, u)));
    }
    for (int32_t y = 0; y < size; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        // The rib's lit face, then its shadow towards the camera (the belt runs away along +v).
        const float ribLight = Smooth(0.50f, 0.54f, v) * (1 - Smooth(0.60f, 0.64f, v));
        const float ribShade = Smooth(0.44f, 0.50f, v) * (1 - Smooth(0.50f, 0.52f, v));
        const Color row = Engine::Math::Lerp(Engine::Math::Lerp(rubber, rib, ribLight), shade, ribShade);
        for (int32_t x = 0; x < size; ++x) {
            const Color c = Engine::Math::Lerp(row, rib, 0.5f * edges[static_cast<size_t>(x)]);
            const float grain = (Speckle(x, y, seed) - 0.5f) * 0.06f;
            pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                Color{std::clamp(c.r + grain, 0.0f, 1.0f), std::clamp(c.g + grain, 0.0f, 1.0f),
                      std::clamp(c.b + grain, 0.0f, 1.0f), 1};
        }
    }
    tex->SetPixels(0, 0, size, size, pixels);
    tex->Apply();
    return tex;
}

void BeltTexture::Register() {
    Engine::RenderAssets::RegisterTextureGenerator(Path, [] { return Generate(); });
}
