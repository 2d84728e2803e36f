#include "game/content/WoodGrain.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "game/content/WoodGrainBands.h"

using Engine::Color;
using Engine::Texture2D;

Color WoodGrain::Tint(WoodKind species) {
    switch (species) {
    case WoodKind::Oak:
        return {0.76f, 0.58f, 0.38f, 1};
    case WoodKind::Walnut:
        return {0.45f, 0.30f, 0.20f, 1};
    case WoodKind::Pine:
        break;
    }
    return {0.87f, 0.72f, 0.53f, 1};
}

const char* WoodGrain::Name(WoodKind species) {
    switch (species) {
    case WoodKind::Oak:
        return "oak";
    case WoodKind::Walnut:
        return "walnut";
    case WoodKind::Pine:
        break;
    }
    return "pine";
}

std::vector<uint8_t> WoodGrain::Pixels(WoodKind species, int32_t size, uint32_t seed) {
    WoodGrainBands bands(species, size, seed);
    // Bands are independent: a few workers share them, so a cold start waits less.
    const int32_t workers =
        std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, std::min(8, bands.bandCount()));
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t band = next++; band < bands.bandCount(); band = next++)
            bands.Make(band);
    };
    std::vector<std::thread> threads;
    try {
        for (int32_t i = 1; i < workers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread to be had: the ones there are (this one at least) make the rest.
    }
    work();
    for (auto& t : threads)
        t.join();
    return bands.TakePixels();
}

std::unique_ptr<Texture2D> WoodGrain::Wrap(WoodKind species, int32_t size, std::vector<uint8_t> rgba) {
    // WoodGrainBands raises the size to at least 1 as well, so the dimensions still match the
    // bytes.
    size = std::max(size, 1);
    return Texture2D::FromRgba(size, size, std::move(rgba), std::string("wood-") + Name(species));
}

std::unique_ptr<Texture2D> WoodGrain::Generate(WoodKind species, int32_t size, uint32_t seed) {
    return Wrap(species, size, Pixels(species, size, seed));
}
