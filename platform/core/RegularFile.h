// Reads files that must be regular files: a named pipe, a device, a socket or a folder in a file's place is
// refused at once instead of blocking or reading without end, and a whole-file read stops at a cap. Every
// loader of authored files, recordings and saves reads through it. Depends on POSIX file calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/RegularFileError.h"

namespace Engine {

class RegularFile {
public:
    // The cap of scene, template, recording and save files.
    static constexpr size_t DefaultMaxBytes = size_t{64} << 20;

    // Opens `path` (following links) for reading. The open never waits for a pipe's writer: anything but a
    // regular file is refused before a byte is read. Throws RegularFileError (CannotOpen, NotRegular, Folder).
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The size when the file was opened.
    uint64_t size() const { return size_; }
    // Up to `count` bytes into `dest`, fewer only at the end of the file; throws RegularFileError (CannotRead).
    size_t ReadSome(void* dest, size_t count);
    // The rest of the file. Throws RegularFileError: TooLarge, before reading, for a file of more than
    // `maxBytes` bytes, and as soon as one grows past it while read; CannotRead.
    std::string ReadAll(size_t maxBytes);

    // The whole file at `path`, at most `maxBytes` bytes; throws RegularFileError.
    static std::string Read(const std::filesystem::path& path, size_t maxBytes);

private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace Engine
