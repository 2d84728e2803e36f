#include "platform/slicer/detail/WorkerPool.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#endif

namespace Engine::detail {

WorkerPool& WorkerPool::Shared() {
    // Two workers: cuts come one or two at a time, and the main thread keeps a core to itself.
    static WorkerPool pool(std::clamp<size_t>(std::thread::hardware_concurrency() / 4, 1, 2));
    return pool;
}

WorkerPool::WorkerPool(size_t threads) {
    try {
        for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i)
            threads_.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
        // No threads here (a browser build without them): callers run their work when it is due.
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void WorkerPool::Post(std::function<void()> task) {
    if (threads_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void WorkerPool::Loop() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A batch thread never preempts the one that wakes it: a cut's worker, woken mid-frame on the main
    // thread's core, waits for that frame to end instead of pushing it back by a time slice or two.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // Queued tasks still run at shutdown: each owns its work and frees it when done.
        if (tasks_.empty()) return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        --running_;
        if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
}

} // namespace Engine::detail
