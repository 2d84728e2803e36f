#include "game/content/WoodGrain.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using Engine::Color;
using Engine::Texture2D;

namespace {

constexpr float TwoPi = 2 * std::numbers::pi_v<float>;

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Smooth value noise in [0, 1].
float Noise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](int32_t a, int32_t b) { return static_cast<float>(Hash(a, b, seed) & 0xffff) / 65535.0f; };
    const float a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    const float b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

float Fractal(float x, float y, uint32_t seed) {
    return 0.5f * Noise(x, y, seed) + 0.3f * Noise(x * 2.1f, y * 2.1f, seed + 1) + 0.2f * Noise(x * 4.3f, y * 4.3f, seed + 2);
}

} // namespace

Color WoodGrain::Tint(WoodSpecies species) {
    switch (species) {
    case WoodSpecies::Oak: return {0.76f, 0.58f, 0.38f, 1};
    case WoodSpecies::Walnut: return {0.45f, 0.30f, 0.20f, 1};
    case WoodSpecies::Pine: break;
    }
    return {0.87f, 0.72f, 0.53f, 1};
}

const char* WoodGrain::Name(WoodSpecies species) {
    switch (species) {
    case WoodSpecies::Oak: return "oak";
    case WoodSpecies::Walnut: return "walnut";
    case WoodSpecies::Pine: break;
    }
    return "pine";
}

std::unique_ptr<Texture2D> WoodGrain::Generate(WoodSpecies species, int32_t size, uint32_t seed) {
    const Color tint = Tint(species);
    const float rings = species == WoodSpecies::Oak ? 9.0f : species == WoodSpecies::Walnut ? 6.0f : 12.0f;
    std::vector<Color> px(static_cast<size_t>(size) * size);
    const float inv = 1.0f / static_cast<float>(size);
    for (int32_t y = 0; y < size; ++y) {
        const float v = static_cast<float>(y) * inv;
        for (int32_t x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) * inv;
            // Rings: the log's growth layers cut lengthwise, bent by slow noise and a long wave.
            const float warp = 1.6f * Fractal(u * 3, v * 0.8f, seed) + 0.25f * std::sin(TwoPi * (v * 0.7f + u * 0.3f));
            const float t = (u + 0.08f * std::sin(TwoPi * v * 1.3f)) * rings + warp;
            const float ring = std::pow(0.5f + 0.5f * std::sin(TwoPi * t), 4.0f);
            const float lateWood = 0.5f + 0.5f * std::sin(TwoPi * t * 2.0f + 1.3f);
            // Fibres: fine noise stretched along the grain.
            const float fibre = Noise(u * 220, v * 6, seed + 7);
            const float shade = 1.04f - 0.26f * ring - 0.05f * lateWood - 0.10f * (fibre - 0.5f) -
                                0.06f * Fractal(u * 8, v * 2, seed + 11);
            px[static_cast<size_t>(y) * size + x] = {tint.r * shade, tint.g * shade * 0.98f, tint.b * shade * 0.95f, 1};
        }
    }
    auto tex = std::make_unique<Texture2D>(size, size, Color::White(), std::string("wood-") + Name(species));
    tex->SetPixels(0, 0, size, size, px);
    return tex;
}
