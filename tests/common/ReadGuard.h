// Runs a read that must neither hang on a named pipe nor read a device without end, so that a test of
// such a refusal fails instead of blocking when the refusal is missing. A hang guard, not a timing check.
// Depends on GoogleTest, POSIX and /proc/self/io.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <string>

namespace Engine {

// Bytes this process has read so far, by any means.
inline uint64_t BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        uint64_t value = 0;
        io >> value;
        if (key == "rchar:") return value;
    }
    return 0;
}

// `read` on a thread of its own. When it has not returned in ten seconds the test fails, and a read stuck
// on `fifo` is let go by opening and closing the pipe's writing end. When the process has read more than
// `maxBytes` meanwhile it ends at once: an endless device would go on filling memory.
inline void ReturnsWithoutHanging(const std::function<void()>& read, const std::filesystem::path& fifo,
                                  uint64_t maxBytes = std::numeric_limits<uint64_t>::max()) {
    using namespace std::chrono_literals;
    const uint64_t before = BytesReadByProcess();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool stuck = false;
    std::future<void> done = std::async(std::launch::async, read);
    while (done.wait_for(20ms) != std::future_status::ready) {
        if (BytesReadByProcess() - before > maxBytes) {
            std::fprintf(stderr, "FAILED: the read went on past %llu bytes\n",
                         static_cast<unsigned long long>(maxBytes));
            std::_Exit(1);
        }
        if (!stuck && std::chrono::steady_clock::now() > deadline) {
            stuck = true;
            ADD_FAILURE() << "the read was still blocked after 10 s";
        }
        if (stuck) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    }
    done.get();
}

} // namespace Engine
