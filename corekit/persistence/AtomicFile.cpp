/*
 * Builds the replacement in a uniquely named temporary and swaps it in by rename. The constructor
 * opens the temporary, Write fills it, and Commit flushes, closes and renames in that order, so
 * the target never names half-written data. A system call that fails there becomes a
 * std::system_error through Fail, and the destructor then removes the temporary. All instances
 * share one hook, guarded by a mutex.
 */
#include "corekit/persistence/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace CoreKit {
namespace {

std::mutex hookMutex;
std::function<void(AtomicFile::Step)> faultHook;

// Writes go out in pieces so that a full disk or an injected fault can stop any one of them.
constexpr size_t Piece = size_t{1} << 16;

// For data.json in process 812 this gives data.json.tmp-812-0, then data.json.tmp-812-1. The name
// stays in the target's folder because rename cannot cross file systems.
std::string TempName(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    return target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

} // namespace

void AtomicFile::SetFaultHook(std::function<void(Step)> hook) {
    std::lock_guard lock(hookMutex);
    faultHook = std::move(hook);
}

void AtomicFile::Check(Step step) {
    // Copied under the lock and called after its release, so a hook may itself call SetFaultHook
    // without deadlocking.
    std::function<void(Step)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = faultHook;
    }
    if (hook) hook(step);
}

void AtomicFile::Fail(int error, const std::string& what) { throw std::system_error(error, std::generic_category(), what); }

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    Check(Step::Create);
    // A name of this process's own, so that two saves of one file never write into one temporary.
    do {
        temp_ = TempName(target_);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EEXIST);
    if (fd_ < 0) {
        const int error = errno;
        Fail(error, "cannot create " + temp_);
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
}

void AtomicFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        Check(Step::Write);
        // A write may take fewer bytes than asked, so only the n bytes taken are dropped: 200000
        // bytes need at least four rounds, three of 65536 and one of 3392. Empty input writes
        // nothing.
        const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), Piece));
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            Fail(error, "cannot write " + temp_);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void AtomicFile::Commit() {
    Check(Step::Flush);
    if (::fsync(fd_) != 0) {
        const int error = errno;
        Fail(error, "cannot flush " + temp_ + " to disk");
    }
    Check(Step::Close);
    const int fd = fd_;
    // Cleared before close, whatever its result, so the destructor cannot close a descriptor
    // number that has since been reused.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        Fail(error, "cannot close " + temp_);
    }
    Check(Step::Rename);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Fail(error, "cannot replace " + target_);
    }
    committed_ = true;
}

} // namespace CoreKit
