#include "game/content/WoodTexturePrefetch.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "game/content/WoodTextureCache.h"
#include "platform/services/AppPaths.h"

namespace {

// The one running prefetch; guarded by activeMutex.
std::mutex activeMutex;
WoodTexturePrefetch* active = nullptr;

} // namespace

WoodTexturePrefetch::WoodTexturePrefetch(int32_t size, uint32_t seed, int32_t workers) : size_(size), seed_(seed) {
    try {
        folder_ = Engine::AppPaths::CacheDir();
    } catch (const std::exception&) {
        return; // WoodTextures reports the folder when it makes the textures itself
    }
    // In the order a scene asks for them, so the first one is ready first.
    for (WoodKind species : {WoodKind::Pine, WoodKind::Oak, WoodKind::Walnut}) {
        jobs_.push_back(Job{slots_.size(), -1});
        slots_.emplace_back().species = species;
    }
    unfinished_ = static_cast<int32_t>(jobs_.size());
    // The starting thread keeps a core: it is the one a first frame waits for.
    if (workers <= 0) workers = std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()) - 1, 1, 8);
    workers_ = workers;
    {
        // A look into the cache each; the rest start only when there is grain to make.
        std::lock_guard lock(mutex_);
        AddWorkers(std::min(workers, static_cast<int32_t>(jobs_.size())));
    }
    if (threads_.empty()) {
        for (Slot& slot : slots_)
            slot.done = slot.failed = true; // made on demand instead
        jobs_.clear();
    }
    std::lock_guard lock(activeMutex);
    if (!active) active = this;
}

WoodTexturePrefetch::~WoodTexturePrefetch() {
    {
        std::lock_guard lock(activeMutex);
        if (active == this) active = nullptr;
    }
    {
        // Workers start workers only while work is left, so after this the list stays as it is.
        std::unique_lock lock(mutex_);
        if (!threads_.empty()) work_.wait(lock, [&] { return unfinished_ == 0; });
    }
    for (std::thread& t : threads_)
        t.join();
}

void WoodTexturePrefetch::AddWorkers(int32_t count) {
    try {
        for (int32_t i = 0; i < count; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked: those there are share the work.
    }
}

void WoodTexturePrefetch::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return !jobs_.empty() || unfinished_ == 0; });
        if (jobs_.empty()) return;
        const Job job = jobs_.front();
        jobs_.pop_front();
        Run(job, lock);
        if (--unfinished_ == 0) work_.notify_all();
    }
}

void WoodTexturePrefetch::Run(const Job& job, std::unique_lock<std::mutex>& lock) {
    Slot& slot = slots_[job.slot];
    std::optional<std::vector<uint8_t>> pixels;
    bool failed = false;
    if (job.band < 0) {
        // The file, or the bands of making it.
        std::unique_ptr<WoodGrainBands> bands;
        lock.unlock();
        try {
            pixels = WoodTextureCache(folder_).ReadPixels(slot.species, size_, seed_);
            if (!pixels) bands = std::make_unique<WoodGrainBands>(slot.species, size_, seed_);
        } catch (const std::exception&) {
            failed = true; // the caller's own path makes it and says why
        }
        lock.lock();
        if (bands) {
            slot.bandsLeft = bands->bandCount();
            for (int32_t band = 0; band < slot.bandsLeft; ++band)
                jobs_.push_back(Job{job.slot, band});
            unfinished_ += slot.bandsLeft;
            slot.bands = std::move(bands);
            if (!threads_.empty()) AddWorkers(workers_ - static_cast<int32_t>(threads_.size()));
            work_.notify_all();
            ready_.notify_all(); // a waiting Take may make some of them
            return;
        }
    } else {
        lock.unlock();
        try {
            slot.bands->Make(job.band); // set before its jobs were queued, and kept until the last one ends
        } catch (const std::exception&) {
            failed = true;
        }
        lock.lock();
        slot.failed = slot.failed || failed;
        if (--slot.bandsLeft > 0) return;
        failed = slot.failed;
        std::unique_ptr<WoodGrainBands> bands = std::move(slot.bands);
        lock.unlock();
        if (!failed) {
            try {
                pixels = bands->TakePixels();
                WoodTextureCache(folder_).Keep(slot.species, size_, seed_, *pixels);
            } catch (const std::exception&) {
                failed = true;
            }
        }
        bands.reset();
        lock.lock();
    }
    if (pixels && !failed) slot.pixels = std::move(*pixels);
    slot.failed = failed || !pixels;
    slot.done = true;
    ready_.notify_all();
}

std::optional<std::vector<uint8_t>> WoodTexturePrefetch::Take(WoodKind species, const std::filesystem::path& folder,
                                                              int32_t size, uint32_t seed) {
    std::lock_guard activeLock(activeMutex);
    WoodTexturePrefetch* p = active;
    if (!p || p->folder_ != folder || p->size_ != size || p->seed_ != seed) return std::nullopt;
    std::unique_lock lock(p->mutex_);
    for (size_t i = 0; i < p->slots_.size(); ++i) {
        Slot& slot = p->slots_[i];
        if (slot.species != species) continue;
        // A caller that would wait makes the slot's queued work itself, so a start never waits on
        // workers a busy machine has not given a core.
        while (!slot.done) {
            const auto job = std::find_if(p->jobs_.begin(), p->jobs_.end(), [&](const Job& j) { return j.slot == i; });
            if (job == p->jobs_.end()) {
                p->ready_.wait(lock);
                continue;
            }
            const Job mine = *job;
            p->jobs_.erase(job);
            p->Run(mine, lock);
            if (--p->unfinished_ == 0) p->work_.notify_all();
        }
        if (slot.taken || slot.failed) return std::nullopt;
        slot.taken = true;
        return std::move(slot.pixels);
    }
    return std::nullopt;
}
