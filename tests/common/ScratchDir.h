// A fresh folder under the system temp folder for one test or benchmark, removed with everything in
// it when the owner goes. Depends on std::filesystem and POSIX mkdtemp.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace Engine {

class ScratchDir {
public:
    // mkdtemp makes the name unique, so parallel test processes and a stale folder of an earlier run
    // never meet; `prefix` only says whose folder it is.
    explicit ScratchDir(std::string_view prefix = "woodline") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }
    // Stands where a path is taken (AssetPaths::SetRoot(dir), fs::exists(dir)).
    operator const std::filesystem::path&() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace Engine
