// Where the app keeps its per-user data and its cache, and whether it runs inside the editor;
// per process. Depends on the environment (XDG_DATA_HOME, XDG_CACHE_HOME, HOME) and std::filesystem only.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

class AppPaths {
public:
    // The override if set, else $XDG_DATA_HOME/<ApplicationName()>, else
    // $HOME/.local/share/<ApplicationName()>. Created with its parents on each call;
    // throws std::runtime_error naming the path if that is impossible.
    static std::filesystem::path DataDir();

    // What --data-dir sets; an empty path clears it.
    static void SetDataDirOverride(const std::filesystem::path& path);

    // Files the app can remake at any time (generated textures). The cache override if set, else
    // "cache" inside the data dir override if that is set (so --data-dir keeps a run to one folder),
    // else $XDG_CACHE_HOME/<ApplicationName()>, else $HOME/.cache/<ApplicationName()>. Created as DataDir is, and
    // throws the same way.
    static std::filesystem::path CacheDir();
    // An empty path clears it.
    static void SetCacheDirOverride(const std::filesystem::path& path);

    // The folder name the data and cache folders take: what SetApplicationName set, else the build's
    // ENGINE_APP_NAME setting, which defaults to the top-level CMake project's name in lower case.
    static std::string ApplicationName();
    // Throws std::invalid_argument naming `name` unless it is one plain path part (not empty, ".",
    // "..", nor holding '/' or a NUL), so it cannot move the folders out of the XDG ones.
    static void SetApplicationName(const std::string& name);

    // Whether the app runs inside the authoring editor. This program has none, so it is off unless a
    // test or a tool turns it on; the savers then keep their files under Assets/ in the working folder.
    static bool InsideEditor();
    static void SetInsideEditor(bool insideEditor);
};

} // namespace Engine
