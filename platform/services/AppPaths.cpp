#include "platform/services/AppPaths.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef ENGINE_APP_NAME
#error "ENGINE_APP_NAME (the default application name) is set by platform/services/CMakeLists.txt"
#endif

namespace Engine {
namespace {

struct PathsState {
    std::mutex mutex;
    std::string applicationName = ENGINE_APP_NAME;
    std::filesystem::path dataDirOverride;
    std::filesystem::path cacheDirOverride;
    bool insideEditor = false;
};

// Built on first use, so it is ready even when called during another file's static initialization.
PathsState& State() {
    static PathsState state;
    return state;
}

std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    if (value == nullptr || *value == '\0') return {};
    return value;
}

// $XDG_variable/<app>, else $HOME/homeRelative/<app>.
std::filesystem::path DefaultDir(const char* variable, const std::filesystem::path& homeRelative, const char* what) {
    const std::string app = AppPaths::ApplicationName();
    // Relative XDG values are invalid by the convention's own rules; fall
    // back to HOME rather than scatter files relative to the working folder.
    std::filesystem::path xdg = EnvPath(variable);
    if (xdg.is_absolute()) return xdg / app;
    std::filesystem::path home = EnvPath("HOME");
    if (home.empty()) {
        throw std::runtime_error(std::string("AppPaths: neither ") + variable + " nor HOME is set; cannot place the " +
                                 what);
    }
    return home / homeRelative / app;
}

// Checked every call: the folder may be removed while the app runs.
std::filesystem::path Created(const std::filesystem::path& dir, const char* what) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Covers a path that exists but is not a folder and raised no error so far. The last test
    // keeps an error that is_directory itself reported from being overwritten.
    if (!ec && !std::filesystem::is_directory(dir, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        throw std::runtime_error(std::string("AppPaths: cannot create ") + what + " '" + dir.string() +
                                 "': " + ec.message());
    }
    return dir;
}

// Made absolute now so a later change of working folder does not move it.
std::filesystem::path Absolute(const std::filesystem::path& path) {
    // Empty must stay empty, since that is what clears an override.
    if (path.empty()) return {};
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::absolute(path, ec);
    return ec ? path : resolved;
}

} // namespace

std::filesystem::path AppPaths::DataDir() {
    std::filesystem::path dir;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        dir = s.dataDirOverride;
    }
    if (dir.empty()) {
        dir = DefaultDir("XDG_DATA_HOME", std::filesystem::path(".local") / "share", "data folder");
    }
    return Created(dir, "data folder");
}

std::filesystem::path AppPaths::CacheDir() {
    std::filesystem::path dir;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        dir = !s.cacheDirOverride.empty()  ? s.cacheDirOverride
              : !s.dataDirOverride.empty() ? s.dataDirOverride / "cache"
                                           : std::filesystem::path();
    }
    if (dir.empty()) dir = DefaultDir("XDG_CACHE_HOME", ".cache", "cache folder");
    return Created(dir, "cache folder");
}

void AppPaths::SetDataDirOverride(const std::filesystem::path& path) {
    // Resolved before locking, so the file system query does not hold up readers.
    std::filesystem::path resolved = Absolute(path);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataDirOverride = resolved;
}

void AppPaths::SetCacheDirOverride(const std::filesystem::path& path) {
    std::filesystem::path resolved = Absolute(path);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.cacheDirOverride = resolved;
}

std::string AppPaths::ApplicationName() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.applicationName;
}

void AppPaths::SetApplicationName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        throw std::invalid_argument("AppPaths: application name '" + name +
                                    "' is not one plain folder name (not empty, '.', '..', nor holding '/' or NUL)");
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.applicationName = name;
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
