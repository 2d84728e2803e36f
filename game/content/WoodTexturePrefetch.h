// Makes every species' grain pixels while the app starts (from the cache folder, else in bands of rows on a pool
// that leaves the starting thread a core); WoodTextures takes them when a scene first asks. One at a time per
// process. Depends on WoodGrainBands, WoodTextureCache and platform/services (AppPaths).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/content/WoodGrainBands.h"
#include "game/content/WoodKind.h"

class WoodTexturePrefetch {
public:
    // Starts the work for AppPaths::CacheDir() as it is now; a folder that cannot be had starts nothing.
    // `workers` threads share it; 0 picks one fewer than the machine has cores, at most 8.
    WoodTexturePrefetch(int32_t size, uint32_t seed, int32_t workers = 0);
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
        std::unique_ptr<WoodGrainBands> bands; // while it is being generated
        int32_t bandsLeft = 0;
        std::vector<uint8_t> pixels;
        bool done = false;
        bool failed = false;
        bool taken = false;
    };
    // A slot's look into the cache folder (band -1), or one band of its generation.
    struct Job {
        size_t slot;
        int32_t band;
    };

    void Work();
    // Starts `count` more threads; with mutex_ held.
    void AddWorkers(int32_t count);
    // Runs `job` with the lock released; returns with it held again.
    void Run(const Job& job, std::unique_lock<std::mutex>& lock);

    std::filesystem::path folder_;
    int32_t size_;
    uint32_t seed_;
    std::vector<Slot> slots_;
    std::deque<Job> jobs_;
    int32_t unfinished_ = 0; // jobs queued or running; the workers leave at 0
    int32_t workers_ = 0;    // the threads a generation may have
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable ready_, work_;
};
