#include "corekit/persistence/SaveLocation.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/core/RegularFile.h"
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
    Engine::RegularFile file(path);
    opened = true;
    return file.ReadAll(MaxBytes);
}

void SaveLocation::MakeFolderFor(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    // A bare file name has no parent folder, and there is nothing to create.
    if (!folder.empty()) fs::create_directories(folder);
}

void SaveLocation::Remove(const std::string& path) { fs::remove(path); }

} // namespace CoreKit
