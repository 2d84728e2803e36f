// The slicer's few worker threads, shared by every World of the process and started on first use:
// a queue of tasks, not a thread per cut. Tasks must not touch engine objects. Depends on the
// standard library.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::detail {

class WorkerPool {
public:
    static WorkerPool& Shared();

    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Without threads (none could be started) the task is not kept: its owner must run it.
    void Post(std::function<void()> task);
    // Blocks until every task posted so far has run.
    void WaitIdle();
    size_t ThreadCount() const { return threads_.size(); }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> tasks_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace Engine::detail
