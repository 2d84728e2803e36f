#include "game/content/WoodGrainBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "game/content/WoodGrain.h"
#include "platform/render/Texture2D.h"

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

float Lattice(int32_t x, int32_t y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xffff) / 65535.0f; }

// One coordinate of a noise sample: its lattice cell and the smoothed fraction across it.
struct Knot {
    int32_t cell;
    float t;
};

Knot KnotOf(float c) {
    const float f = std::floor(c);
    float t = c - f;
    t = t * t * (3 - 2 * t);
    return {static_cast<int32_t>(f), t};
}

// Smooth value noise in [0, 1] sampled on the texture's grid. The texture coordinate decides the
// knot of each column and each row, so those are worked out once, and the lattice values of the
// row's two cells once per row; a pixel then only blends. The arithmetic is that of sampling each
// pixel on its own, so the texture is the same bit for bit.
class GridNoise {
public:
    GridNoise(int32_t size, float inv, float scaleX, float octaveX, float scaleY, float octaveY, uint32_t seed)
        : seed_(seed), columns_(static_cast<size_t>(size)), rows_(static_cast<size_t>(size)) {
        for (int32_t i = 0; i < size; ++i) {
            // The same products, in the same order, as the per-pixel call: (u * scale) * octave.
            const float c = static_cast<float>(i) * inv;
            columns_[static_cast<size_t>(i)] = KnotOf(Scaled(c, scaleX, octaveX));
            rows_[static_cast<size_t>(i)] = KnotOf(Scaled(c, scaleY, octaveY));
        }
        width_ = columns_.back().cell + 2;
    }

    // Fills `lower` and `upper` with the lattice values along the row's two cells.
    void Row(int32_t y, std::vector<float>& lower, std::vector<float>& upper) const {
        const int32_t cell = rows_[static_cast<size_t>(y)].cell;
        lower.resize(static_cast<size_t>(width_));
        upper.resize(static_cast<size_t>(width_));
        for (int32_t x = 0; x < width_; ++x) {
            lower[static_cast<size_t>(x)] = Lattice(x, cell, seed_);
            upper[static_cast<size_t>(x)] = Lattice(x, cell + 1, seed_);
        }
    }

    float At(int32_t x, int32_t y, const std::vector<float>& lower, const std::vector<float>& upper) const {
        const Knot& k = columns_[static_cast<size_t>(x)];
        const float ty = rows_[static_cast<size_t>(y)].t;
        const auto c = static_cast<size_t>(k.cell);
        const float a = lower[c] + (lower[c + 1] - lower[c]) * k.t;
        const float b = upper[c] + (upper[c + 1] - upper[c]) * k.t;
        return a + (b - a) * ty;
    }

private:
    static float Scaled(float c, float scale, float octave) { return c * scale * octave; } // * 1 is exact

    uint32_t seed_;
    int32_t width_ = 0;
    std::vector<Knot> columns_, rows_;
};

// Three octaves, weighted 0.5, 0.3 and 0.2.
struct GridFractal {
    GridFractal(int32_t size, float inv, float scaleX, float scaleY, uint32_t seed)
        : octaves{GridNoise(size, inv, scaleX, 1.0f, scaleY, 1.0f, seed),
                  GridNoise(size, inv, scaleX, 2.1f, scaleY, 2.1f, seed + 1),
                  GridNoise(size, inv, scaleX, 4.3f, scaleY, 4.3f, seed + 2)} {}
    GridNoise octaves[3];
};

// x to the fourth for x in [0, 1], a fifth of the cost of std::pow: x * x is exact in double and the
// square of that is rounded once more, so the float is within a hair of the exact one. It differs from
// the library's pow(x, 4.0f) in the last bit for about 2 in 10,000 inputs, too little to change a
// byte of the textures the game makes (their cached copies are compared byte for byte).
float Fourth(float x) {
    const double square = static_cast<double>(x) * x;
    return static_cast<float>(square * square);
}

// Per worker: the lattice rows of every noise layer.
struct RowScratch {
    std::vector<float> lower[7], upper[7];
};

struct GrainLayers {
    GridFractal warp, stain;
    GridNoise fibre;
};

void GenerateRows(const GrainLayers& layers, int32_t size, float inv, float rings, const Color& tint, int32_t firstRow,
                  int32_t lastRow, uint8_t* out) {
    RowScratch s;
    const GridNoise* noises[7] = {&layers.warp.octaves[0], &layers.warp.octaves[1],  &layers.warp.octaves[2],
                                  &layers.fibre,           &layers.stain.octaves[0], &layers.stain.octaves[1],
                                  &layers.stain.octaves[2]};
    for (int32_t y = firstRow; y < lastRow; ++y) {
        for (int i = 0; i < 7; ++i)
            noises[i]->Row(y, s.lower[i], s.upper[i]);
        auto noise = [&](int i, int32_t x) { return noises[i]->At(x, y, s.lower[i], s.upper[i]); };
        const float v = static_cast<float>(y) * inv;
        const float bend = 0.08f * std::sin(TwoPi * v * 1.3f);
        uint8_t* row = out + static_cast<size_t>(y) * size * 4;
        for (int32_t x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) * inv;
            // Rings: the log's growth layers cut lengthwise, bent by slow noise and a long wave.
            const float warpNoise = 0.5f * noise(0, x) + 0.3f * noise(1, x) + 0.2f * noise(2, x);
            const float warp = 1.6f * warpNoise + 0.25f * std::sin(TwoPi * (v * 0.7f + u * 0.3f));
            const float t = (u + bend) * rings + warp;
            const float ring = Fourth(0.5f + 0.5f * std::sin(TwoPi * t));
            const float lateWood = 0.5f + 0.5f * std::sin(TwoPi * t * 2.0f + 1.3f);
            // Fibres: fine noise stretched along the grain.
            const float fibre = noise(3, x);
            const float stain = 0.5f * noise(4, x) + 0.3f * noise(5, x) + 0.2f * noise(6, x);
            const float shade = 1.04f - 0.26f * ring - 0.05f * lateWood - 0.10f * (fibre - 0.5f) - 0.06f * stain;
            const Color c{tint.r * shade, tint.g * shade * 0.98f, tint.b * shade * 0.95f, 1};
            Texture2D::Encode(c, row + static_cast<size_t>(x) * 4);
        }
    }
}

} // namespace

// The noise layers and the species' look: read only once made, so every worker shares them.
struct WoodGrainBands::Layers {
    GrainLayers noise;
    float inv, rings;
    Color tint;
};

WoodGrainBands::WoodGrainBands(WoodKind species, int32_t size, uint32_t seed) : size_(std::max(size, 1)) {
    const float inv = 1.0f / static_cast<float>(size_);
    const float rings = species == WoodKind::Oak ? 9.0f : species == WoodKind::Walnut ? 6.0f : 12.0f;
    layers_ = std::make_unique<const Layers>(
        Layers{GrainLayers{GridFractal(size_, inv, 3, 0.8f, seed), GridFractal(size_, inv, 8, 2, seed + 11),
                           GridNoise(size_, inv, 220, 1.0f, 6, 1.0f, seed + 7)},
               inv, rings, WoodGrain::Tint(species)});
    rgba_.resize(static_cast<size_t>(size_) * size_ * 4);
}

WoodGrainBands::~WoodGrainBands() = default;

void WoodGrainBands::Make(int32_t band) {
    const int32_t first = std::clamp(band * BandRows, 0, size_), last = std::min(first + BandRows, size_);
    GenerateRows(layers_->noise, size_, layers_->inv, layers_->rings, layers_->tint, first, last, rgba_.data());
}

std::vector<uint8_t> WoodGrainBands::TakePixels() { return std::move(rgba_); }
