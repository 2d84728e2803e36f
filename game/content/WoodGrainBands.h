// One grain texture's pixels made in bands of rows, so any number of workers can share it and a band is a
// small job for a shared pool; the pixels are WoodGrain's, bit for bit. Depends on WoodGrain (the tints) and
// platform/render (Texture2D's byte encoding).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/content/WoodKind.h"

class WoodGrainBands {
public:
    // Rows per band: small enough that a pool shares a texture evenly, large enough that a band's
    // set-up is noise.
    static constexpr int32_t BandRows = 32;

    WoodGrainBands(WoodKind species, int32_t size, uint32_t seed);
    ~WoodGrainBands();
    WoodGrainBands(const WoodGrainBands&) = delete;
    WoodGrainBands& operator=(const WoodGrainBands&) = delete;

    int32_t bandCount() const { return (size_ + BandRows - 1) / BandRows; }
    // Makes the rows of band `band` (0 to bandCount() - 1). Bands may be made at once on different
    // threads, each band once.
    void Make(int32_t band);
    // The RGBA rows, bottom row first, once every band is made.
    std::vector<uint8_t> TakePixels();

private:
    struct Layers;

    int32_t size_;
    std::unique_ptr<const Layers> layers_;
    std::vector<uint8_t> rgba_;
};
