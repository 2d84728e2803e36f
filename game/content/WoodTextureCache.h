// Wood grain textures on disk, one file per species, size and seed in a folder: checked by size and checksum
// before use, written through a temporary file and a rename (a killed writer's temporary goes at the next write);
// a file failing a check is made afresh. Per instance (one folder). Depends on WoodGrain, platform/render
// (Texture2D), platform/core (RegularFile, TempFiles) and the engine log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "game/content/WoodGrain.h"

class WoodTextureCache {
public:
    // Bump when the file layout changes; files of another version are then ignored.
    static constexpr uint32_t FormatVersion = 1;
    enum class Source : int32_t { File, Generated };

    explicit WoodTextureCache(std::filesystem::path folder);

    // The texture from its file when the file passes every check, else generated and written back.
    // Never throws for the cache's sake: a folder that cannot be read or written only logs a warning.
    std::unique_ptr<Engine::Texture2D> Load(WoodKind species, int32_t size, uint32_t seed);
    // Load's pixels (RGBA rows, bottom first) without a texture object, so it may run off the main thread.
    std::vector<uint8_t> LoadPixels(WoodKind species, int32_t size, uint32_t seed);
    // Load's two halves, for callers that make the pixels themselves: the file's pixels when it passes every
    // check (a failing file is reported), and writing `pixels` back. Neither throws for the cache's sake.
    std::optional<std::vector<uint8_t>> ReadPixels(WoodKind species, int32_t size, uint32_t seed);
    void Keep(WoodKind species, int32_t size, uint32_t seed, const std::vector<uint8_t>& pixels);
    // Where Load keeps that texture; the name carries every part of the key.
    std::filesystem::path FileOf(WoodKind species, int32_t size, uint32_t seed) const;
    // Where the last Load took its texture from.
    Source lastSource() const { return lastSource_; }

private:
    std::filesystem::path folder_;
    Source lastSource_ = Source::Generated;
};
