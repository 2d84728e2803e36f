#include "platform/services/AppPaths.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Engine {
namespace {

struct PathsState {
    std::mutex mutex;
    std::filesystem::path dataDirOverride;
    bool insideEditor = false;
};

PathsState& State() {
    static PathsState state;
    return state;
}

std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    return value;
}

std::filesystem::path DefaultDataDir() {
    // Relative XDG values are invalid by the convention's own rules; fall
    // back to HOME rather than scatter data relative to the working folder.
    std::filesystem::path xdg = EnvPath("XDG_DATA_HOME");
    if (xdg.is_absolute()) return xdg / "woodline";
    std::filesystem::path home = EnvPath("HOME");
    if (home.empty()) {
        throw std::runtime_error("AppPaths: neither XDG_DATA_HOME nor HOME is set; cannot place the data folder");
    }
    return home / ".local" / "share" / "woodline";
}

} // namespace

std::filesystem::path AppPaths::DataDir() {
    std::filesystem::path dir;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        dir = s.dataDirOverride;
    }
    if (dir.empty()) dir = DefaultDataDir();

    // Checked every call: the folder may be removed while the app runs.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && !std::filesystem::is_directory(dir, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        throw std::runtime_error("AppPaths: cannot create data folder '" + dir.string() + "': " + ec.message());
    }
    return dir;
}

void AppPaths::SetDataDirOverride(const std::filesystem::path& path) {
    // Made absolute now so a later change of working folder does not move it.
    std::filesystem::path resolved;
    if (!path.empty()) {
        std::error_code ec;
        resolved = std::filesystem::absolute(path, ec);
        if (ec) resolved = path;
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataDirOverride = resolved;
}

bool AppPaths::InsideEditor() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.insideEditor;
}

void AppPaths::SetInsideEditor(bool insideEditor) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.insideEditor = insideEditor;
}

} // namespace Engine
