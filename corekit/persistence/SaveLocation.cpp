/*
 * Works out where a saver's file lives and does the plain file operations there. The constructor
 * fixes both candidate paths, and Current picks one on each call by asking whether the app runs
 * inside the editor. The static functions keep no state and work on whatever path they are given.
 */
#include "corekit/persistence/SaveLocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/services/AppPaths.h"

namespace CoreKit {

namespace fs = std::filesystem;

SaveLocation::SaveLocation(const std::string& fileName) : editorPath_("Assets/" + fileName) {
    try {
        buildPath_ = (Engine::AppPaths::DataDir() / fileName).string();
    } catch (const std::exception& e) {
        // The reason is kept rather than thrown, so a saver can still be made and used in the
        // editor; Current raises it once the build path is needed.
        buildPathError_ = e.what();
    }
}

std::string SaveLocation::Current() const {
    if (Engine::AppPaths::InsideEditor()) return editorPath_;
    if (buildPath_.empty()) throw std::runtime_error("no data folder: " + buildPathError_);
    return buildPath_;
}

bool SaveLocation::Exists(const std::string& path) {
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    // A missing file, or a parent that is a plain file, gives false; a folder that may not be
    // searched gives true.
    if (ec) return ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
    return fs::exists(s);
}

std::string SaveLocation::Read(const std::string& path, bool& opened) {
    opened = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw std::system_error(error, std::generic_category(), "cannot open " + path);
    }
    opened = true;
    struct stat st {};
    std::string out;
    // The size is only a first guess. A 10-byte file fills the buffer in one read, the buffer
    // grows to 65546, the next read returns 0, and the result is cut back to 10.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (true) {
        if (got == out.size()) out.resize(out.size() + (size_t{1} << 16)); // the file may have grown
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            const int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), "cannot read " + path);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

void SaveLocation::MakeFolderFor(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    // A bare file name has no parent folder, and there is nothing to create.
    if (!folder.empty()) fs::create_directories(folder);
}

void SaveLocation::Remove(const std::string& path) { fs::remove(path); }

} // namespace CoreKit
