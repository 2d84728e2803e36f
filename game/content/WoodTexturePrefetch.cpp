#include "game/content/WoodTexturePrefetch.h"

#include <exception>
#include <string>
#include <system_error>

#include "game/content/WoodTextureCache.h"
#include "platform/core/Log.h"
#include "platform/services/AppPaths.h"

namespace {

// The one running prefetch; guarded by activeMutex.
std::mutex activeMutex;
WoodTexturePrefetch* active = nullptr;

} // namespace

WoodTexturePrefetch::WoodTexturePrefetch(int32_t size, uint32_t seed) : size_(size), seed_(seed) {
    try {
        folder_ = Engine::AppPaths::CacheDir();
    } catch (const std::exception&) {
        return; // WoodTextures reports the folder when it makes the textures itself
    }
    for (WoodKind species : {WoodKind::Pine, WoodKind::Oak, WoodKind::Walnut}) slots_.push_back(Slot{species, {}});
    // Slots are in place before any thread starts, so they never move under a worker.
    for (size_t i = 0; i < slots_.size(); ++i) {
        try {
            threads_.emplace_back([this, i] {
                Slot& slot = slots_[i];
                std::vector<uint8_t> pixels;
                bool failed = false;
                try {
                    pixels = WoodTextureCache(folder_).LoadPixels(slot.species, size_, seed_);
                } catch (const std::exception&) {
                    failed = true; // the caller's own path makes it and says why
                }
                std::lock_guard lock(mutex_);
                slot.pixels = std::move(pixels);
                slot.failed = failed;
                slot.done = true;
                ready_.notify_all();
            });
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            slots_[i].done = slots_[i].failed = true; // no thread: made on demand instead
        }
    }
    std::lock_guard lock(activeMutex);
    if (!active) active = this;
}

WoodTexturePrefetch::~WoodTexturePrefetch() {
    {
        std::lock_guard lock(activeMutex);
        if (active == this) active = nullptr;
    }
    for (std::thread& t : threads_) t.join();
}

std::optional<std::vector<uint8_t>> WoodTexturePrefetch::Take(WoodKind species, const std::filesystem::path& folder,
                                                              int32_t size, uint32_t seed) {
    std::lock_guard activeLock(activeMutex);
    WoodTexturePrefetch* p = active;
    if (!p || p->folder_ != folder || p->size_ != size || p->seed_ != seed) return std::nullopt;
    std::unique_lock lock(p->mutex_);
    for (Slot& slot : p->slots_) {
        if (slot.species != species) continue;
        p->ready_.wait(lock, [&] { return slot.done; });
        if (slot.taken || slot.failed) return std::nullopt;
        slot.taken = true;
        return std::move(slot.pixels);
    }
    return std::nullopt;
}
