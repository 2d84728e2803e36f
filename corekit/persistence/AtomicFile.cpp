#include "corekit/persistence/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/core/TempFiles.h"

namespace CoreKit {
namespace {

std::mutex hookMutex;
std::function<void(AtomicFile::Step)> faultHook;

// Writes go out in pieces so that a full disk or an injected fault can stop any one of them.
constexpr size_t Piece = size_t{1} << 16;

// Makes a rename durable: until the folder is on disk, a power cut may bring back the old file or none.
// Best effort, as the new file is in place either way; a folder that cannot be opened (no read
// permission) or synced (a file system without it) only keeps the old window.
void SyncFolderOf(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

void AtomicFile::Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    Check(Step::Create);
    // A killed save leaves its temporary; the next save of the file removes it.
    const std::filesystem::path targetPath(target_);
    const std::string name = targetPath.filename().string();
    Engine::TempFiles::RemoveStale(targetPath.parent_path(), [&](std::string_view of) { return of == name; });
    // A name of this process's own, so that two saves of one file never write into one temporary.
    do {
        temp_ = Engine::TempFiles::NameFor(target_);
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
    try {
        Check(Step::SyncFolder);
    } catch (const std::exception&) {
        return; // as a folder that cannot be synced
    }
    SyncFolderOf(target_);
}

} // namespace CoreKit
