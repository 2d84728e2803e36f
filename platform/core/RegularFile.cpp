#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace Engine {
namespace {

[[noreturn]] void Fail(RegularFileError::Kind kind, const std::string& path, int error, const std::string& problem) {
    throw RegularFileError(kind, path, std::error_code(error, std::generic_category()), problem);
}

[[noreturn]] void FailCall(RegularFileError::Kind kind, const std::string& path, const char* verb) {
    const int error = errno;
    Fail(kind, path, error, std::string(verb) + ": " + std::generic_category().message(error));
}

// Refuses what is not a regular file, naming what it is.
void CheckType(mode_t mode, const std::string& path) {
    using Kind = RegularFileError::Kind;
    if (S_ISREG(mode)) return;
    if (S_ISDIR(mode)) Fail(Kind::Folder, path, EISDIR, "is a folder, not a regular file");
    const char* what = S_ISFIFO(mode)                   ? "a named pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something else";
    Fail(Kind::NotRegular, path, EINVAL, std::string("is ") + what + ", not a regular file");
}

[[noreturn]] void FailTooLarge(const std::string& path, size_t maxBytes) {
    constexpr size_t MiB = size_t{1} << 20;
    const std::string limit = maxBytes >= MiB && maxBytes % MiB == 0 ? std::to_string(maxBytes / MiB) + " MiB"
                                                                     : std::to_string(maxBytes) + " bytes";
    Fail(RegularFileError::Kind::TooLarge, path, EFBIG, "is larger than " + limit);
}

} // namespace

RegularFile::RegularFile(const std::filesystem::path& path) : path_(path.string()) {
    using Kind = RegularFileError::Kind;
    // Checked before opening, so a device is never opened; checked again on the open file, which may
    // have been swapped for a pipe in between. Without O_NONBLOCK, opening a pipe waits for a writer.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) FailCall(Kind::CannotOpen, path_, "cannot be opened");
    CheckType(st.st_mode, path_);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) FailCall(Kind::CannotOpen, path_, "cannot be opened");
    try {
        if (::fstat(fd_, &st) != 0) FailCall(Kind::CannotRead, path_, "cannot be read");
        CheckType(st.st_mode, path_);
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            FailCall(Kind::CannotRead, path_, "cannot be read");
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

RegularFile::~RegularFile() { ::close(fd_); }

size_t RegularFile::ReadSome(void* dest, size_t count) {
    auto* out = static_cast<char*>(dest);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd_, out + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailCall(RegularFileError::Kind::CannotRead, path_, "cannot be read");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

std::string RegularFile::ReadAll(size_t maxBytes) {
    if (size_ > maxBytes) FailTooLarge(path_, maxBytes);
    // One byte past the cap shows that the file grew beyond it.
    const size_t room = maxBytes == std::numeric_limits<size_t>::max() ? maxBytes : maxBytes + 1;
    std::string out(static_cast<size_t>(size_), '\0');
    size_t got = 0;
    for (;;) {
        if (got == out.size()) out.resize(std::min(room, std::max(got * 2, got + (size_t{1} << 16))));
        const size_t n = ReadSome(out.data() + got, out.size() - got);
        got += n;
        if (got > maxBytes) FailTooLarge(path_, maxBytes);
        if (got < out.size()) break; // the end of the file
    }
    out.resize(got);
    return out;
}

std::string RegularFile::Read(const std::filesystem::path& path, size_t maxBytes) {
    return RegularFile(path).ReadAll(maxBytes);
}

} // namespace Engine
