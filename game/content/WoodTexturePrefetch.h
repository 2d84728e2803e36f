// Makes every species' grain pixels on background threads (from the cache folder, else the generator) while the
// app goes on starting, so a cold start overlaps that work with loading; WoodTextures takes them from here when a
// scene first asks. One at a time per process. Depends on WoodTextureCache and platform/services (AppPaths).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/content/WoodKind.h"

class WoodTexturePrefetch {
public:
    // Starts the work for AppPaths::CacheDir() as it is now; a folder that cannot be had starts nothing.
    WoodTexturePrefetch(int32_t size, uint32_t seed);
    // Waits for the threads; pixels nobody took are dropped.
    ~WoodTexturePrefetch();
    WoodTexturePrefetch(const WoodTexturePrefetch&) = delete;
    WoodTexturePrefetch& operator=(const WoodTexturePrefetch&) = delete;

    // The running prefetch's pixels for that key, waiting for them; empty when no prefetch runs for that
    // folder, size and seed, or they were taken already. Each species is handed out once.
    static std::optional<std::vector<uint8_t>> Take(WoodKind species, const std::filesystem::path& folder, int32_t size,
                                                    uint32_t seed);

private:
    struct Slot {
        WoodKind species;
        std::vector<uint8_t> pixels;
        bool done = false;
        bool failed = false;
        bool taken = false;
    };

    std::filesystem::path folder_;
    int32_t size_;
    uint32_t seed_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable ready_;
};
